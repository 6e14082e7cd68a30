// What QueryVolumeSpace (volume_posix.cpp) weighs beyond the free space that statfs leaves to
// ordinary users: the blocks a file system keeps for root, which a privileged caller may fill,
// and the caller's disk quotas, which the kernel enforces before the file system is full. Any
// thread.
#pragma once

#include <sys/quota.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

// A file descriptor, closed when it goes.
struct OwnedFd {
  explicit OwnedFd(int descriptor) : fd(descriptor) {}
  ~OwnedFd() {
    if (fd >= 0) close(fd);
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int fd;
};

// Whether the kernel lets this process fill the blocks a file system keeps for root, and let
// it past quota limits (privileges_posix.cpp).
bool MayUseRootReserve();
bool ExemptFromQuotaLimits();

// The block device that the file system holding `fd` is mounted from, as the mount table names
// it; empty when it has none or it cannot be found (volume_posix.cpp).
std::string MountedDevice(int fd);

// The bytes this process may write to the file system holding `fd` (`status`: its statvfs)
// where it may fill the blocks kept for root; none where it may not or that space is not known,
// and then f_bavail is the answer (root_reserve_posix.cpp).
std::optional<uint64_t> FreeBytesWithRootReserve(int fd, const struct statvfs& status);

// The bytes that this process's block quotas still let it write to the file system holding
// `fd`, for the owner a new file there gets; none when no quota is known to bound it
// (quota_posix.cpp).
std::optional<uint64_t> QuotaRemainingBytes(int fd);

// The same for one quota as Q_GETQUOTA reports it, at `now` (seconds since the epoch).
std::optional<uint64_t> QuotaRemainder(const struct dqblk& quota, uint64_t now);
