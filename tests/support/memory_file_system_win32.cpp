// Windows mounts no memory file system for everyone: the cases that need one are Linux's.
#include "tests/support/scratch_dir.h"

std::string WhyNoMemoryFileSystem() {
  return "Windows has no memory file system mounted for every user";
}
