// Another process that holds a file open under an exclusive lock, as a second program using a
// test file would, until the holder is destroyed. On Windows, where an open without sharing
// excludes every other, a handle of this process stands for it.
#pragma once

#include <cstdint>
#include <string>

class OtherProcessHoldingFile {
 public:
  explicit OtherProcessHoldingFile(const std::string& path);
  ~OtherProcessHoldingFile();
  OtherProcessHoldingFile(const OtherProcessHoldingFile&) = delete;
  OtherProcessHoldingFile& operator=(const OtherProcessHoldingFile&) = delete;

 private:
#ifdef _WIN32
  intptr_t handle_ = -1;  // the HANDLE that holds the file
#else
  int child_ = -1;    // the process id of the holder
  int release_ = -1;  // closing it lets the child end
#endif
};
