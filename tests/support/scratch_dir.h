// A fresh directory for one test on the disk that holds the build (not a RAM file system),
// or in a parent directory of the test's choice, removed with everything in it when the test
// ends. Paths are UTF-8 (on Windows the WTF-8 of the UTF-16 name), with the platform's separator.
#pragma once

#include <filesystem>
#include <string>

// A memory file system that Linux systems mount for everyone: there, no medium ever answers.
inline constexpr const char* kMemoryFileSystem = "/dev/shm";

// Why no scratch directory can be made on kMemoryFileSystem, or empty when one can.
std::string WhyNoMemoryFileSystem();

// The file system's own path for the UTF-8 `path`: on Windows, where the standard library
// reads narrow names in the system's code page, the UTF-16 name.
std::filesystem::path FsPath(const std::string& path);

// `name` inside `directory`.
std::string PathIn(const std::string& directory, const std::string& name);

class ScratchDir {
 public:
  ScratchDir();
  explicit ScratchDir(const std::string& parent);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::wstring widePath() const;
  // The path of `name` inside the directory.
  std::string File(const std::string& name) const { return PathIn(path_, name); }
  std::wstring WideFile(const std::string& name) const;

 private:
  std::string path_;
};
