// How paths are spelled on Windows: `E:\` holds `E:\1.kst`, `E:\data` holds `E:\data\1.kst`.
// Included through platform/path.h.
#pragma once

inline constexpr wchar_t kPathSeparator = L'\\';
inline constexpr const wchar_t* kPathSeparatorText = L"\\";
