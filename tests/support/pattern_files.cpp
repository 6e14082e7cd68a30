/*
 * Makes, patches and reads test files by hand through standard streams and std::filesystem,
 * throwing as soon as a step fails so a test stops there. Pattern files are filled a MByte at a
 * time through the session's I/O buffer, so they hold what FillPattern produces for each offset.
 */
#include "tests/support/pattern_files.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/pattern.h"
#include "engine/session.h"
#include "tests/support/scratch_dir.h"

namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// A new file, never one that exists: test files made by hand must not mask the program's own.
std::ofstream CreateNew(const std::string& path) {
  Check(!std::filesystem::exists(FsPath(path)), path + " exists");
  std::ofstream file(FsPath(path), std::ios::binary);
  Check(file.is_open(), "cannot create " + path);
  return file;
}

}  // namespace

void WritePatternFile(const std::string& path, uint64_t offset, uint64_t sizeMB) {
  std::ofstream file = CreateNew(path);
  // offset grows by kBytesPerMB with each block, so block n carries the pattern of offset + n *
  // kBytesPerMB.
  for (uint64_t mb = 0; mb < sizeMB; ++mb, offset += kBytesPerMB) {
    FillPattern(offset);
    file.write(reinterpret_cast<const char*>(TestSession.ioBuffer), kBytesPerMB);
  }
  file.close();
  // Closing flushes the stream first, so an error that only shows at the flush still sets fail().
  Check(!file.fail(), "cannot write " + path);
}

void PatchFile(const std::string& path, uint64_t position, const void* data, size_t bytes) {
  std::fstream file(FsPath(path), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(position));
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
  // A failed open, seek or write leaves the stream failed, so this one check covers all of them,
  // including a file that does not exist.
  file.close();
  Check(!file.fail(), "cannot patch " + path);
}

void FlipBits(const std::string& path, uint64_t position, uint8_t mask) {
  uint8_t byte;
  {
    std::ifstream file(FsPath(path), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(position));
    // The block closes the reading stream before PatchFile opens the file again for writing.
    Check(file.read(reinterpret_cast<char*>(&byte), 1).good(), "cannot read " + path);
  }
  byte ^= mask;
  PatchFile(path, position, &byte, 1);
}

uint64_t ReadWord(const std::string& path, uint64_t position) {
  std::ifstream file(FsPath(path), std::ios::binary);
  file.seekg(static_cast<std::streamoff>(position));
  PatternWord word;
  Check(file.read(reinterpret_cast<char*>(&word), sizeof word).good(), "cannot read " + path);
  return FromStoredWord(word);
}

void MakeSparseFile(const std::string& path, uint64_t bytes) {
  // CreateNew refuses an existing path; resize_file then lengthens the empty file without writing
  // data.
  CreateNew(path).close();
  std::filesystem::resize_file(FsPath(path), bytes);
}

uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(FsPath(path)); }

uint64_t PatternWordAt(uint64_t offset, unsigned index) {
  uint64_t word = offset;
  // Each step applies NextPatternWord once: index 0 gives offset itself, index 2 gives
  // NextPatternWord(NextPatternWord(offset)).
  for (unsigned i = 0; i < index; ++i) word = NextPatternWord(word);
  return word;
}
