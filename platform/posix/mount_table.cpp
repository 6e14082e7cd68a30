#include "platform/posix/mount_table.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

std::string UnescapedProcField(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
                       field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
                       field[i + 3] >= '0' && field[i + 3] <= '7';
    if (octal) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::vector<MountEntry> ReadMountTable(std::istream& table) {
  std::vector<MountEntry> entries;
  for (std::string line; std::getline(table, line);) {
    // ID, parent ID, major:minor, root, mount point, options, optional fields up to "-",
    // then the type, the source and the file system's own options.
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint, field;
    unsigned major = 0, minor = 0;
    if (!(fields >> id >> parent >> numbers >> root >> mountPoint) ||
        sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) {
      continue;
    }
    while (fields >> field && field != "-") {
    }
    std::string type, source;
    if (field != "-" || !(fields >> type >> source)) continue;
    entries.push_back({UnescapedProcField(type), UnescapedProcField(source), makedev(major, minor),
                       UnescapedProcField(mountPoint)});
  }
  return entries;
}

std::vector<MountEntry> MountsOn(const std::vector<dev_t>& devices) {
  auto on = [&](const MountEntry& mount) {
    dev_t device = mount.device;
    // File systems numbered apart from any device (major 0: btrfs, those served from user space
    // on a block device) name theirs as their source; proc, tmpfs and the like name none.
    struct stat source;
    if (major(device) == 0) {
      if (!mount.source.starts_with('/') || stat(mount.source.c_str(), &source) != 0 ||
          !S_ISBLK(source.st_mode)) {
        return false;
      }
      device = source.st_rdev;
    }
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  };
  std::ifstream table("/proc/self/mountinfo");
  std::vector<MountEntry> mounts = ReadMountTable(table);
  mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                              [&](const MountEntry& mount) { return !on(mount); }),
               mounts.end());
  return mounts;
}
