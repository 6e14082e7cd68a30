/*
 * Answers questions about the file system that holds a directory: its free and total bytes and a
 * number that identifies it. QueryVolumeSpace starts from the space statvfs leaves to ordinary
 * users, raises it to the root reserve where the process may fill it, then caps it at the
 * remaining quota. A test hook, when set, answers instead.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>

#include "platform/posix/storage_layers_posix.h"
#include "platform/posix/volume_limits_posix.h"
#include "platform/text.h"
#include "platform/volume.h"

namespace {
VolumeSpaceQuery testQuery;
}

void SetVolumeSpaceQueryForTesting(VolumeSpaceQuery query) { testQuery = std::move(query); }

std::string MountedDevice(int fd) {
  struct stat node;
  // Major 0 marks a file system on no block device, such as FUSE or a memory file system.
  if (fstat(fd, &node) != 0 || major(node.st_dev) == 0) return "";
  std::ifstream table("/proc/self/mountinfo");
  const std::optional<MountEntry> mount = FindMount(table, node.st_dev);
  return BlockDeviceNode(node.st_dev, mount ? mount->source : "");
}

// What the kernel will let this process write: statfs's free space for ordinary users, or
// where it may fill the blocks kept for root, those too; and no more than its quotas allow.
bool QueryVolumeSpace(const wchar_t* directory, VolumeSpace* space) {
  if (testQuery) return testQuery(directory, space);
  const OwnedFd volume(open(Utf8FromWide(directory).c_str(), O_PATH | O_CLOEXEC));
  struct statvfs status;
  if (volume.fd < 0 || fstatvfs(volume.fd, &status) != 0) return false;
  uint64_t freeBytes = static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
  if (const std::optional<uint64_t> withReserve = FreeBytesWithRootReserve(volume.fd, status)) {
    // The maximum keeps f_bavail whenever the reserve answer comes out lower.
    freeBytes = std::max(freeBytes, *withReserve);
  }
  if (const std::optional<uint64_t> quota = QuotaRemainingBytes(volume.fd)) {
    // Quotas bind before the file system is full, so the smaller figure is what may be written.
    freeBytes = std::min(freeBytes, *quota);
  }
  space->freeBytes = freeBytes;
  space->totalBytes = static_cast<uint64_t>(status.f_blocks) * status.f_frsize;
  return true;
}

bool QueryVolumeIdentity(const wchar_t* directory, uint64_t* identity) {
  struct stat status;
  if (stat(Utf8FromWide(directory).c_str(), &status) != 0) return false;
  *identity = static_cast<uint64_t>(status.st_dev);
  return true;
}
