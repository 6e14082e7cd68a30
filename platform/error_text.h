// The system's own description of a system error code (errno on POSIX, GetLastError on
// Windows), in the user's language where the system has one. Any thread.
#pragma once

#include <cstddef>
#include <string>

// Writes the description of `code` into `buffer` of `capacity` characters, always terminated.
void SystemErrorText(unsigned code, wchar_t* buffer, size_t capacity);

// The description of `code` as a string.
inline std::wstring SystemErrorText(unsigned code) {
  wchar_t text[500];
  SystemErrorText(code, text, 500);
  return text;
}
