// How paths are spelled on Windows: `E:\` holds `E:\1.kst`, `E:\data` holds `E:\data\1.kst`.
// Included through platform/path.h.
#pragma once

#include <cstddef>

inline constexpr wchar_t kPathSeparator = L'\\';
inline constexpr const wchar_t* kPathSeparatorText = L"\\";

// A name the program opens is shorter than MAX_PATH (260) UTF-16 characters, the terminator
// included: the limit of the system's calls without the "\\?\" prefix.
inline constexpr size_t kPathChars = 260;
