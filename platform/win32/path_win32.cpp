/*
 * Whether a path and its terminator fit in kPathChars characters.
 */
#include <cwchar>

#include "platform/path.h"

bool PathFits(const wchar_t* path) { return wcslen(path) < kPathChars; }
