#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/device_use.h"
#include "platform/posix/sysfs_block.h"

namespace {

bool Contains(const std::vector<dev_t>& devices, dev_t device) {
  return std::find(devices.begin(), devices.end(), device) != devices.end();
}

// Undoes the octal escapes (\040 for a blank) of /proc's tables.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The swap area among `devices`, from /proc/swaps; empty when none is.
std::string SwapOn(const std::vector<dev_t>& devices) {
  std::ifstream swaps("/proc/swaps");
  std::string line;
  std::getline(swaps, line);  // the heading
  while (std::getline(swaps, line)) {
    const std::string name = Unescaped(line.substr(0, line.find_first_of(" \t")));
    struct stat status;
    if (stat(name.c_str(), &status) != 0) continue;
    const dev_t device = S_ISBLK(status.st_mode) ? status.st_rdev : status.st_dev;
    if (Contains(devices, device)) return name;
  }
  return "";
}

// The mount point of a file system on any of `devices`, from /proc/self/mountinfo; empty when
// none is mounted.
std::string MountOn(const std::vector<dev_t>& devices) {
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint;
    fields >> id >> parent >> numbers >> root >> mountPoint;
    unsigned major = 0, minor = 0;
    if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) continue;
    if (major != 0 && Contains(devices, makedev(major, minor))) return Unescaped(mountPoint);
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
  if (std::string mountPoint = MountOn(related); !mountPoint.empty()) {
    facts.use = DeviceUse::kMounted;
    facts.what = mountPoint;
  }
  return facts;
}
