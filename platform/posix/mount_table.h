// The file systems mounted now, from the kernel's table of this process's mounts
// (/proc/self/mountinfo): which devices they come from and where they are. Reads files only; any
// thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct MountEntry {
  dev_t device;            // the device it is mounted from
  std::string mountPoint;  // where, unescaped
};

// The file systems mounted from any of `devices`, in the table's order.
std::vector<MountEntry> MountsOn(const std::vector<dev_t>& devices);

// A field of /proc's tables with its octal escapes (\040 for a blank) undone.
std::string UnescapedProcField(const std::string& field);
