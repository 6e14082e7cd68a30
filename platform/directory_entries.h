// The platform's listing of a directory, on which FindFirstMatch (directory.cpp) stands:
// directory_posix.cpp and directory_win32.cpp. Any thread.
#pragma once

#include <functional>
#include <string>

// Calls `matches` with the name of each entry of `directory` (ending in a separator), of any
// kind, but "." and "..", until it returns true. Returns true when it did; false when no entry
// matched or the directory cannot be read.
bool AnyEntry(const std::wstring& directory, const std::function<bool(const wchar_t*)>& matches);
