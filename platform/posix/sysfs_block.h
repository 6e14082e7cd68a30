// What sysfs and the device manager's records say of a block device, by its number: its
// directory, kernel name, whether it is a partition and of which disk, its size, and the
// properties udev gives it. Reads files only; any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct SysfsBlock {
  std::string directory;  // /sys/dev/block/MAJOR:MINOR; empty when the kernel does not know it
  std::string name;       // the kernel's name: "sdb", "sdb1", "loop3", "nvme0n1p2"
  bool partition = false;
  dev_t disk = 0;  // the whole disk it belongs to (itself when it is one)
};

SysfsBlock SysfsBlockOf(dev_t device);

// The first line of a sysfs file without trailing blanks; empty when it cannot be read.
std::string ReadSysfsLine(const std::string& path);
bool ReadSysfsNumber(const std::string& path, uint64_t* number);

// A property the device manager recorded for the device (/run/udev/data), or empty.
std::string UdevProperty(dev_t device, const std::string& key);

// The devices built on `disk`, all the way up: its partitions and the device-mapper, md or
// other devices that hold any of them (holders), and theirs. The disk itself comes first.
std::vector<dev_t> RelatedDevices(dev_t disk);
