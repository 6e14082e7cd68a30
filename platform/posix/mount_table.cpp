#include "platform/posix/mount_table.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

std::string UnescapedProcField(const std::string& field) {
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

std::vector<MountEntry> MountsOn(const std::vector<dev_t>& devices) {
  std::vector<MountEntry> mounts;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint;
    fields >> id >> parent >> numbers >> root >> mountPoint;
    unsigned major = 0, minor = 0;
    if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2 || major == 0) continue;
    const dev_t device = makedev(major, minor);
    if (std::find(devices.begin(), devices.end(), device) != devices.end()) {
      mounts.push_back({device, UnescapedProcField(mountPoint)});
    }
  }
  return mounts;
}
