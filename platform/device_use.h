// What a device named for the quick probe is to the system, before it is opened: a whole device
// nobody uses, or one the probe must leave alone (a partition, a disk of the system's own, one
// that holds a mounted file system). Any thread.
#pragma once

#include <string>
#include <vector>

enum class DeviceUse {
  kFree,        // a whole device that holds nothing in use
  kNotFound,    // no such device (error: the system's code)
  kNotDevice,   // neither a block device nor, on Windows, an image file
  kPartition,   // a partition of a device, not the device itself
  kSystemDisk,  // holds one of the system's own paths or its swap
  kMounted,     // holds a mounted file system
};

struct DeviceUseFacts {
  DeviceUse use = DeviceUse::kFree;
  unsigned error = 0;  // for kNotFound
  std::string what;    // the path, mount point or swap area that makes it so (UTF-8)
};

// Judges the device at `path` (UTF-8). `systemPaths` are the directories whose disks are the
// system's own besides its swap: /, /boot, /home and the journal's directory. On Windows a
// device whose volumes are mounted is free: opening it locks and dismounts them.
DeviceUseFacts QueryDeviceUse(const std::string& path, const std::vector<std::string>& systemPaths);
