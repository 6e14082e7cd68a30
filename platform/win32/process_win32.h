// What the programs this process starts share on Windows: their arguments as one command line,
// and the wait for their end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32/command_line_win32.h"

// `arguments` (UTF-8) quoted one by one and joined by blanks.
inline std::wstring CommandLineOf(const std::vector<std::string>& arguments) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    line += CommandLineArgument(WideFromUtf8(argument));
  }
  return line;
}

// Waits for `process` to end and stores its exit code in `status`. Returns 0 or the error, with
// `status` untouched.
inline unsigned WaitForExit(HANDLE process, int* status) {
  DWORD code;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process, &code)) {
    return GetLastError();
  }
  *status = static_cast<int>(code);
  return 0;
}
