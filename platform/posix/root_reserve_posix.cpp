// The free space of a file system for a process that may fill the blocks kept for root.
//
// statfs counts those blocks in f_bfree and leaves them out of f_bavail. f_bfree is still too
// much even for root on ext4: the driver keeps back a pool of its own (reserved_clusters, 2 % of
// the volume or 4096 clusters, whichever is smaller) that it lets no writer fill, 1.3 MiB of a
// 64 MiB volume and 16 MiB of a large one, yet counts it free. So root may write f_bfree less that
// pool. Where the pool cannot be found out, and on every other file system, the answer is none:
// btrfs counts its free metadata space in f_bfree, which no file data may fill.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "platform/posix/volume_limits_posix.h"

namespace {

constexpr uint32_t kExtMagic = 0xEF53;  // ext2, ext3 and ext4, whichever driver serves them

// The kernel's name for block device `device` ("sdb1", "loop0"), under which the ext4 driver
// lists the file system in /sys/fs/ext4; empty when sysfs does not know it.
std::string KernelName(dev_t device) {
  const std::string link =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || length == sizeof target) return "";
  const std::string path(target, static_cast<size_t>(length));
  return path.substr(path.rfind('/') + 1);
}

std::optional<uint64_t> ReadNumber(const std::string& path) {
  std::ifstream file(path);
  uint64_t number;
  if (file >> number) return number;
  return std::nullopt;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Bytes per cluster of the ext4 on `device`, from its superblock (1 KiB at byte 1024): the
// block, or the group of blocks that the driver allocates as one where the volume has clusters
// (bigalloc).
std::optional<uint64_t> ClusterBytes(const std::string& device) {
  constexpr size_t kMagic = 0x38, kLogBlockSize = 0x18, kLogClusterSize = 0x1C,
                   kReadOnlyFeatures = 0x64;
  constexpr uint32_t kBigalloc = 0x200;
  if (device.empty()) return std::nullopt;
  const OwnedFd medium(open(device.c_str(), O_RDONLY | O_CLOEXEC));
  unsigned char superblock[1024];
  if (medium.fd < 0 || pread(medium.fd, superblock, sizeof superblock, 1024) != sizeof superblock ||
      (superblock[kMagic] | superblock[kMagic + 1] << 8) != kExtMagic) {
    return std::nullopt;
  }
  const bool bigalloc = (LittleEndian32(superblock + kReadOnlyFeatures) & kBigalloc) != 0;
  const uint32_t logSize =
      LittleEndian32(superblock + (bigalloc ? kLogClusterSize : kLogBlockSize));
  if (logSize > 30) return std::nullopt;  // not a size the driver would mount
  return uint64_t{1024} << logSize;
}

}  // namespace

std::optional<uint64_t> FreeBytesWithRootReserve(int fd, const struct statvfs& status) {
  if (!MayUseRootReserve()) return std::nullopt;
  struct statfs fileSystem;
  struct stat node;
  if (fstatfs(fd, &fileSystem) != 0 || fileSystem.f_type != kExtMagic || fstat(fd, &node) != 0) {
    return std::nullopt;
  }
  // Only the ext4 driver lists a file system there; the ext2 driver, which keeps no pool, is
  // left out rather than told apart from a system without sysfs.
  const std::string name = KernelName(node.st_dev);
  if (name.empty()) return std::nullopt;
  const std::optional<uint64_t> pool = ReadNumber("/sys/fs/ext4/" + name + "/reserved_clusters");
  if (!pool) return std::nullopt;
  const std::optional<uint64_t> clusterBytes = ClusterBytes(MountedDevice(fd));
  if (!clusterBytes) return std::nullopt;
  const uint64_t freeBytes = static_cast<uint64_t>(status.f_bfree) * status.f_frsize;
  const uint64_t poolBytes = *pool * *clusterBytes;
  return freeBytes > poolBytes ? freeBytes - poolBytes : 0;
}
