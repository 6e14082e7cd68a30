// The parts of File that are the same on every platform, on the steps each platform provides.
#include "platform/file.h"

#include <atomic>

#include "platform/file_test_seams.h"

namespace {

std::atomic<bool> forceCachedIo{false};
std::atomic<unsigned> lockFailure{0};

}  // namespace

void File::ForceCachedIoForTesting(bool force) { forceCachedIo = force; }

void File::FailLockingForTesting(unsigned error) { lockFailure = error; }

bool CachedIoForcedForTesting() { return forceCachedIo; }

unsigned LockFailureForTesting() { return lockFailure; }

File::~File() { Close(); }

unsigned File::Read(void* buffer, size_t size, size_t* bytesRead) {
  // A read may stop short of the end of the file, at an unreadable sector for one; reading on
  // brings back the error itself instead of a block that merely looks cut.
  size_t total = 0;
  while (total < size) {
    size_t got = 0;
    if (unsigned code = ReadSome(static_cast<char*>(buffer) + total, size - total, &got)) {
      *bytesRead = total;
      return code;
    }
    if (got == 0) break;  // the end of the file
    total += got;
    position_ += got;
  }
  *bytesRead = total;
  return 0;
}

unsigned File::WriteWhole(const void* buffer, size_t size) {
  size_t written = 0;
  const unsigned code = WriteSome(buffer, size, &written);
  if (code == 0 && written == size) {
    position_ += size;
    return 0;
  }
  // The medium ran full partway, or failed after storing some of the block: cut the partial
  // block off, so that the file keeps only whole blocks of test data. Where a medium that
  // refused the write refuses the cut as well, the write's own error tells more.
  const unsigned cut = CutAt(position_);
  if (code != 0 && !IsDiskFull(code)) return code;
  if (cut != 0) return cut;
  return code != 0 ? code : kErrorDiskFull;
}
