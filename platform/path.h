// How paths are spelled on this platform: the separator between a directory and a name, the
// longest name the system takes, and the standard library's path for a name. Any thread.
#pragma once

#include <filesystem>

#ifdef _WIN32
#include "platform/win32/path_win32.h"
#else
#include "platform/posix/path_posix.h"
#endif

// True when the system takes `path` as the name of a file to create: on POSIX its bytes
// (Utf8FromWide) are fewer than kPathBytes and its own name, behind the last separator, has at
// most kNameBytes; on Windows it has fewer than kPathChars characters. The directories before
// the name are their file system's to judge: where they exist, it took their names (FAT and
// exFAT take 255 UTF-16 characters, up to 765 bytes). A name that fits fits into kPathChars
// wide characters with its terminator.
bool PathFits(const wchar_t* path);

// The standard library's path for the wide `name`: its bytes (Utf8FromWide) on POSIX, the
// UTF-16 name itself on Windows, where the library reads narrow names in the system's code page.
std::filesystem::path FileSystemPath(const wchar_t* name);
