// The disk quotas that bound what this process may write to a file system: the kernel refuses a
// write past the owner's block limit (EDQUOT) however much space is free.
#include <sys/quota.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/posix/volume_limits_posix.h"

namespace {

constexpr uint32_t kXfsMagic = 0x58465342;
constexpr uint64_t kQuotaBlockBytes = 1024;  // the unit of dqb_bhardlimit and dqb_bsoftlimit

// Quota `type` of `id` on the file system holding `fd`. quotactl_fd (Linux 5.14) needs no
// device; an older kernel is asked about the device the file system was mounted from. Quotas
// that are off (ESRCH), a file system without them (ENOSYS, EOPNOTSUPP) and a refusal (EPERM,
// where a sandbox forbids the call) all mean that no bound is known.
bool GetQuota(int fd, int type, uint32_t id, struct dqblk* quota) {
#ifdef SYS_quotactl_fd
  if (syscall(SYS_quotactl_fd, fd, QCMD(Q_GETQUOTA, type), id, quota) == 0) return true;
  if (errno != ENOSYS) return false;
#endif
  const std::string device = MountedDevice(fd);
  return !device.empty() && quotactl(QCMD(Q_GETQUOTA, type), device.c_str(), static_cast<int>(id),
                                     reinterpret_cast<char*>(quota)) == 0;
}

// Whether the kernel holds this process to the limits of quota `id`. xfs has quota code of its
// own: it never enforces the limits of id 0 (they hold the defaults for every other id), and no
// capability lets a process past the others.
bool Enforced(bool xfs, uint32_t id) { return xfs ? id != 0 : !ExemptFromQuotaLimits(); }

}  // namespace

std::optional<uint64_t> QuotaRemainder(const struct dqblk& quota, uint64_t now) {
  if ((quota.dqb_valid & (QIF_BLIMITS | QIF_SPACE)) != (QIF_BLIMITS | QIF_SPACE)) {
    return std::nullopt;
  }
  // Writes fail past the hard limit. Past the soft limit they succeed for a grace time (a week
  // unless set otherwise) that starts when the limit is passed, so a run that passes it ends
  // long before; once a grace time is over, though, writes fail past the soft limit. 0: none.
  uint64_t limit = quota.dqb_bhardlimit;
  if (quota.dqb_bsoftlimit != 0 && quota.dqb_btime != 0 && now >= quota.dqb_btime) {
    limit = limit == 0 ? quota.dqb_bsoftlimit : std::min(limit, quota.dqb_bsoftlimit);
  }
  if (limit == 0 || limit > UINT64_MAX / kQuotaBlockBytes) return std::nullopt;
  const uint64_t limitBytes = limit * kQuotaBlockBytes;
  return limitBytes > quota.dqb_curspace ? limitBytes - quota.dqb_curspace : 0;
}

// Project quotas need no query: ext4 and xfs answer statfs in a directory of a project with the
// project's own limit.
std::optional<uint64_t> QuotaRemainingBytes(int fd) {
  struct stat directory;
  struct statfs fileSystem;
  if (fstat(fd, &directory) != 0 || fstatfs(fd, &fileSystem) != 0) return std::nullopt;
  const bool xfs = static_cast<uint32_t>(fileSystem.f_type) == kXfsMagic;
  // A new file belongs to the effective user, and to the effective group unless the directory
  // hands down its own group (set-group-ID).
  const struct {
    int type;
    uint32_t id;
  } owners[] = {{USRQUOTA, geteuid()},
                {GRPQUOTA, (directory.st_mode & S_ISGID) != 0 ? directory.st_gid : getegid()}};
  std::optional<uint64_t> remaining;
  for (const auto& owner : owners) {
    struct dqblk quota = {};
    if (!Enforced(xfs, owner.id) || !GetQuota(fd, owner.type, owner.id, &quota)) continue;
    if (const std::optional<uint64_t> left =
            QuotaRemainder(quota, static_cast<uint64_t>(time(nullptr)))) {
      remaining = std::min(remaining.value_or(*left), *left);
    }
  }
  return remaining;
}
