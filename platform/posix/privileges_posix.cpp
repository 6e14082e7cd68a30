// The privileges that decide how much of a file system's free space this process may fill.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "platform/posix/volume_limits_posix.h"

namespace {

// The kernel judges both privileges in the initial user namespace: inside another one (a
// rootless container), uid 0 and its capabilities count for nothing on the file systems of the
// host. There the user map is not the identity. A map that cannot be read counts as another
// namespace, which only ever makes the free space smaller.
bool InInitialUserNamespace() {
  std::ifstream map("/proc/self/uid_map");
  uint64_t inside, outside, count;
  return map >> inside >> outside >> count && inside == 0 && outside == 0 && count == 4294967295u;
}

bool HasEffectiveCapability(unsigned capability) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
}

}  // namespace

// ext4 (like ext2 and f2fs) gives its reserve to the file system's resuid, root unless tune2fs
// named another user, and to any process with CAP_SYS_RESOURCE. Root without that capability
// (a container that dropped it) still passes as the resuid. A user named as resuid otherwise is
// rare; that user is offered f_bavail, less than it may write, never more.
bool MayUseRootReserve() {
  return InInitialUserNamespace() && (geteuid() == 0 || HasEffectiveCapability(CAP_SYS_RESOURCE));
}

// The quota code that ext4 and most file systems share lets CAP_SYS_RESOURCE past every limit.
// Being root is not enough: root without the capability is held to the limits set for uid 0.
bool ExemptFromQuotaLimits() {
  return InInitialUserNamespace() && HasEffectiveCapability(CAP_SYS_RESOURCE);
}
