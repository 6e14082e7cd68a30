/*
 * Classifies the block device at a path: not found, not a device, a partition, a disk holding one
 * of the given system paths or a swap area, mounted, or otherwise the default facts. The checks
 * run in that order and the first match decides, so a disk that holds a system path and is also
 * mounted elsewhere is reported as a system disk.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <fstream>

#include "platform/device_use.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/sysfs_block.h"

namespace {

bool Contains(const std::vector<dev_t>& devices, dev_t device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

// The swap area among `devices`, from /proc/swaps; empty when none is.
std::string SwapOn(const std::vector<dev_t>& devices) {
  std::ifstream swaps("/proc/swaps");
  std::string line;
  std::getline(swaps, line);  // the heading
  while (std::getline(swaps, line)) {
    const std::string name = UnescapedProcField(line.substr(0, line.find_first_of(" \t")));
    struct stat status;
    if (stat(name.c_str(), &status) != 0) continue;
    // A swap partition is matched by the device it is, a swap file by the device that holds it.
    const dev_t device = S_ISBLK(status.st_mode) ? status.st_rdev : status.st_dev;
    if (Contains(devices, device)) return name;
  }
  return "";
}

}  // namespace

DeviceUseFacts QueryDeviceUse(const std::string& path,
                              const std::vector<std::string>& systemPaths) {
  DeviceUseFacts facts;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    facts.use = DeviceUse::kNotFound;
    facts.error = errno;
    return facts;
  }
  if (!S_ISBLK(status.st_mode)) {
    facts.use = DeviceUse::kNotDevice;
    return facts;
  }
  const SysfsBlock block = SysfsBlockOf(status.st_rdev);
  if (block.partition) {
    facts.use = DeviceUse::kPartition;
    return facts;
  }
  // Each system path counts when its st_dev is any device in `related`.
  const std::vector<dev_t> related = RelatedDevices(status.st_rdev);
  for (const std::string& systemPath : systemPaths) {
    struct stat system;
    if (stat(systemPath.c_str(), &system) == 0 && Contains(related, system.st_dev)) {
      facts.use = DeviceUse::kSystemDisk;
      facts.what = systemPath;
      return facts;
    }
  }
  if (std::string swap = SwapOn(related); !swap.empty()) {
    facts.use = DeviceUse::kSystemDisk;
    facts.what = swap;
    return facts;
  }
  if (const std::vector<MountEntry> mounts = MountsOn(related); !mounts.empty()) {
    facts.use = DeviceUse::kMounted;
    // Only the first mount in MountsOn's order is named.
    facts.what = mounts.front().mountPoint;
  }
  return facts;
}
