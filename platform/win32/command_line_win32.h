// A command line for CreateProcessW, built argument by argument.
#pragma once

#include <string>

// One argument as the C runtime's parser (CommandLineToArgvW's rules) reads it back: in quotes
// where it holds a blank or a quote or is empty, with a quote and the backslashes before it (or
// before the closing quote) escaped.
inline std::wstring CommandLineArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}
