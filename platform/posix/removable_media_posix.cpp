#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <climits>
#include <cstdlib>

#include "platform/posix/sysfs_block.h"
#include "platform/removable_media.h"
#include "platform/storage_layers.h"
#include "platform/text.h"

namespace {

// The name of the user who runs the program, as the desktop names the user's media folder.
std::string UserName() {
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> strings(4096);
  if (getpwuid_r(getuid(), &entry, strings.data(), strings.size(), &found) != 0 ||
      found == nullptr) {
    return std::string();
  }
  return entry.pw_name;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the disk whose sysfs directory is `directory` is a medium people plug in and pull.
bool IsRemovable(const std::string& directory) {
  uint64_t removable = 0;
  if (ReadSysfsNumber(directory + "/removable", &removable) && removable == 1) return true;
  // USB disks and card readers often say they are fixed; their bus says otherwise.
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved) == nullptr) return false;
  const std::string path = resolved;
  return path.find("/usb") != std::string::npos || path.find("/mmc") != std::string::npos;
}

}  // namespace

std::string QueryRemovableDevice(const wchar_t* directory) {
  const std::string path = Utf8FromWide(directory);
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return "";
  SysfsBlock block = SysfsBlockOf(status.st_dev);
  if (block.directory.empty()) {
    // A file system served from user space (exFAT, NTFS) names its device in the mount table.
    const std::string served = QueryStorageLayers(directory).blockDevice;
    struct stat device;
    if (served.empty() || stat(served.c_str(), &device) != 0 || !S_ISBLK(device.st_mode)) {
      return "";
    }
    block = SysfsBlockOf(device.st_rdev);
  }
  if (block.directory.empty()) return "";
  const SysfsBlock disk = SysfsBlockOf(block.disk);
  if (disk.directory.empty() || !IsRemovable(disk.directory)) return "";
  return "/dev/" + disk.name;
}

std::wstring RemovableMediaDirectory() {
  // udisks mounts under /run/media/USER on some distributions and /media/USER on others;
  // older systems and hand-made mounts use /media itself.
  const std::string user = UserName();
  std::vector<std::string> candidates;
  if (!user.empty()) candidates = {"/run/media/" + user, "/media/" + user};
  candidates.push_back("/media");
  for (const std::string& candidate : candidates) {
    if (IsDirectory(candidate)) return WideFromUtf8(candidate);
  }
  return std::wstring();
}
