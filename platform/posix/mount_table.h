// The file systems mounted now, from the kernel's table of this process's mounts
// (/proc/self/mountinfo): their type, where they come from and where they are. Reads files
// only; any thread.
#pragma once

#include <sys/types.h>

#include <istream>
#include <string>
#include <vector>

struct MountEntry {
  std::string fileSystemType;  // "ext4", "fuseblk", "fuse.sshfs"
  std::string source;          // the device, share or name the file system was mounted from
  dev_t device = 0;            // the number its files have (st_dev)
  std::string mountPoint;      // where it is mounted
};

// Every entry of `table` (text in the form of /proc/self/mountinfo) in its order, its fields
// unescaped; lines it cannot read are left out.
std::vector<MountEntry> ReadMountTable(std::istream& table);

// The file systems mounted from any of the block devices `devices`, in the table's order: by
// their number, or by their source where their number is no device's.
std::vector<MountEntry> MountsOn(const std::vector<dev_t>& devices);

// A field of /proc's tables with its octal escapes (\040 for a blank) undone.
std::string UnescapedProcField(const std::string& field);
