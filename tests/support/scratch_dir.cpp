/*
 * Each test gets a fresh directory named "test" plus a random number under a parent, made
 * owner-only and removed with its contents when the object dies. FsPath and PathIn turn UTF-8
 * names into file system paths and join them with the platform separator, and every member builds
 * its paths through them.
 */
#include "tests/support/scratch_dir.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "platform/path.h"
#include "platform/text.h"

std::filesystem::path FsPath(const std::string& path) {
  return FileSystemPath(WideFromUtf8(path).c_str());
}

std::string PathIn(const std::string& directory, const std::string& name) {
  return directory + static_cast<char>(kPathSeparator) + name;
}

// The default parent is the directory the build names in KESTRUM_SCRATCH_DIR.
ScratchDir::ScratchDir() : ScratchDir(KESTRUM_SCRATCH_DIR) {}

ScratchDir::ScratchDir(const std::string& given) {
  // On Windows the parent may come with '/', as CMake names the build's directories.
  std::string parent = given;
  std::replace(parent.begin(), parent.end(), '/', static_cast<char>(kPathSeparator));
  std::filesystem::create_directories(FsPath(parent));
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false when the name already exists, so a collision just draws a new
  // number; only 100 collisions in a row end in the exception.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The modulus keeps the names between test0 and test999999999.
    const std::string candidate = PathIn(parent, "test" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(FsPath(candidate))) {
      // The owner's alone, as mkdtemp makes it.
      std::filesystem::permissions(FsPath(candidate), std::filesystem::perms::owner_all);
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no fresh directory in " + parent);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;  // a test that failed may have left anything behind
  // The error_code overload reports failures instead of throwing, which a destructor must not do.
  std::filesystem::remove_all(FsPath(path_), ignored);
}

std::wstring ScratchDir::widePath() const { return WideFromUtf8(path_); }

std::wstring ScratchDir::WideFile(const std::string& name) const {
  return WideFromUtf8(File(name));
}
