// Whether the tests can use the memory file system that Linux mounts for everyone.
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdint>

#include "tests/support/scratch_dir.h"

namespace {
constexpr uint32_t kTmpfsMagic = 0x01021994;
}

std::string WhyNoMemoryFileSystem() {
  struct statfs status;
  if (statfs(kMemoryFileSystem, &status) != 0) return std::string(kMemoryFileSystem) + " missing";
  if (static_cast<uint32_t>(status.f_type) != kTmpfsMagic) {
    return std::string(kMemoryFileSystem) + " is not a memory file system here";
  }
  if (access(kMemoryFileSystem, W_OK) != 0) return std::string(kMemoryFileSystem) + " not writable";
  return "";
}
