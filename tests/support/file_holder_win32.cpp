#include <windows.h>

#include <stdexcept>

#include "platform/text.h"
#include "tests/support/file_holder.h"

// On Windows an open without sharing excludes every other open, by any process or this one:
// a handle held here stands for the other program.
OtherProcessHoldingFile::OtherProcessHoldingFile(const std::string& path) {
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
  handle_ = reinterpret_cast<intptr_t>(file);
}

OtherProcessHoldingFile::~OtherProcessHoldingFile() {
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
