// How paths are spelled on POSIX systems. Included through platform/path.h.
#pragma once

#include <climits>
#include <cstddef>

inline constexpr wchar_t kPathSeparator = L'/';
inline constexpr const wchar_t* kPathSeparatorText = L"/";

// The kernel takes a name of fewer than PATH_MAX bytes, and a file system a file's own name of
// at most NAME_MAX (Linux: 4096 and 255). Names are bytes, of which a wide text holds at least
// one per character, so a buffer of PATH_MAX wide characters holds every name that fits.
inline constexpr size_t kPathBytes = PATH_MAX;  // the terminator included
inline constexpr size_t kNameBytes = NAME_MAX;
inline constexpr size_t kPathChars = kPathBytes;
