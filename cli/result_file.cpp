/*
 * Writes a result text to a file, replacing it whole, or to standard output for "-", and reports
 * any failure on standard error.
 */
#include "cli/result_file.h"

#include <cstdio>
#include <fstream>

#include "platform/path.h"
#include "platform/text.h"

bool WriteResultFile(const char* what, const std::string& path, const std::string& text) {
  bool written;
  if (path == "-") {
    std::fputs(text.c_str(), stdout);
    written = std::fflush(stdout) == 0;
  } else {
    std::ofstream file(FileSystemPath(WideFromUtf8(path).c_str()),
                       std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // Read after close, the fail bit covers a failed open, write or flush alike.
    written = !file.fail();
  }
  if (!written)
    std::fprintf(stderr, "kestrum-cli: cannot write the %s to '%s'\n", what, path.c_str());
  return written;
}
