// How paths are spelled on POSIX systems. Included through platform/path.h.
#pragma once

inline constexpr wchar_t kPathSeparator = L'/';
inline constexpr const wchar_t* kPathSeparatorText = L"/";
