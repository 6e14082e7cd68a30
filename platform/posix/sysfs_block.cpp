/*
 * Looks up block devices by number, through the /sys/dev/block/MAJOR:MINOR links and the device
 * manager's records under /run/udev/data. SysfsBlockOf resolves a device's link to get its kernel
 * name and, for a partition, reads its parent directory's dev file to find the whole disk.
 * RelatedDevices starts from a disk and walks outward through partition subdirectories and holders
 * directories. Every lookup only reads files, so a file that is missing or cannot be parsed gives
 * an empty or false result instead of an error.
 */
#include "platform/posix/sysfs_block.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>

namespace {

std::string NumberName(dev_t device) {
  return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

bool ReadDeviceNumber(const std::string& path, dev_t* device) {
  std::ifstream file(path);
  unsigned major = 0, minor = 0;
  char colon = 0;
  if (!(file >> major >> colon >> minor) || colon != ':') return false;
  *device = makedev(major, minor);
  return true;
}

// The devices listed by number in the entries of `directory` (each entry a device's directory
// with its "dev" file), or in the subdirectories that are partitions of it.
void AddListed(const std::string& directory, bool partitionsOnly, std::vector<dev_t>* devices) {
  DIR* list = opendir(directory.c_str());
  if (list == nullptr) return;
  while (const dirent* entry = readdir(list)) {
    // Skips "." and "..", and any other entry whose name starts with a dot.
    if (entry->d_name[0] == '.') continue;
    const std::string path = directory + "/" + entry->d_name;
    // In a disk's directory, only partitions have a "partition" file, so this leaves out attribute
    // and queue directories.
    if (partitionsOnly && access((path + "/partition").c_str(), F_OK) != 0) continue;
    dev_t device;
    if (ReadDeviceNumber(path + "/dev", &device)) devices->push_back(device);
  }
  closedir(list);
}

}  // namespace

SysfsBlock SysfsBlockOf(dev_t device) {
  SysfsBlock block;
  const std::string link = "/sys/dev/block/" + NumberName(device);
  char target[PATH_MAX];
  // An unknown number has no link; readlink then fails and the block keeps an empty directory.
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return block;
  const std::string resolved(target, static_cast<size_t>(length));
  block.directory = link;
  // The link target ends in the kernel name, as in ".../block/sdb/sdb1", which gives "sdb1".
  block.name = resolved.substr(resolved.rfind('/') + 1);
  block.partition = access((link + "/partition").c_str(), F_OK) == 0;
  block.disk = device;
  // A partition's directory sits inside its disk's, so "../dev" holds the disk's number; if that
  // read fails, disk stays the partition's own number.
  if (block.partition) ReadDeviceNumber(link + "/../dev", &block.disk);
  return block;
}

std::string ReadSysfsLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

bool ReadSysfsNumber(const std::string& path, uint64_t* number) {
  std::ifstream file(path);
  return static_cast<bool>(file >> *number);
}

std::string UdevProperty(dev_t device, const std::string& key) {
  std::ifstream record("/run/udev/data/b" + NumberName(device));
  const std::string prefix = "E:" + key + "=";
  for (std::string line; std::getline(record, line);) {
    // The first line starting with "E:KEY=" wins: with key "ID_BUS", the line "E:ID_BUS=usb" gives
    // "usb".
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  return "";
}

std::vector<dev_t> RelatedDevices(dev_t disk) {
  std::vector<dev_t> devices = {disk};
  // The loop runs by index because it appends as it goes, visiting devices breadth-first; the find
  // check keeps duplicates out, so a device reached twice is visited once.
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string directory = "/sys/dev/block/" + NumberName(devices[i]);
    std::vector<dev_t> found;
    AddListed(directory, true, &found);
    AddListed(directory + "/holders", false, &found);
    for (dev_t device : found) {
      if (std::find(devices.begin(), devices.end(), device) == devices.end()) {
        devices.push_back(device);
      }
    }
  }
  return devices;
}
