// How paths are spelled on this platform: the separator between a directory and a name, and
// the standard library's path for a name. Any thread.
#pragma once

#include <filesystem>

#ifdef _WIN32
#include "platform/win32/path_win32.h"
#else
#include "platform/posix/path_posix.h"
#endif

// The standard library's path for the wide `name`: its bytes (Utf8FromWide) on POSIX, the
// UTF-16 name itself on Windows, where the library reads narrow names in the system's code page.
std::filesystem::path FileSystemPath(const wchar_t* name);
