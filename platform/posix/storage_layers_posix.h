// The POSIX side of storage_layers.h that File shares: the layers beneath an open file and the
// emptying of the block device cache beneath it; and the reading of the mount table, which tests
// feed with text of their own. Any thread.
#pragma once

#include <sys/types.h>

#include <istream>
#include <optional>
#include <string>

#include "platform/posix/mount_table.h"
#include "platform/storage_layers.h"

// The entry of `table` (text in the form of /proc/self/mountinfo) for the file system whose
// device number is `device`; the last one where it is mounted more than once. Nothing when
// none matches.
std::optional<MountEntry> FindMount(std::istream& table, dev_t device);

// The node of the block device that a file system numbered `fileSystem` (st_dev) lies on: the
// node the device manager made for that number, or `source` (a mount's source) where it is that
// device. Where the number is not a block device's (major 0, as FUSE and memory file systems
// have), any block device that `source` names. Empty when none is found.
std::string BlockDeviceNode(dev_t fileSystem, const std::string& source);

// For a file open as `fd`: writes back and drops the cached pages of the block device beneath
// its file system where a process serves that file system from one. Returns true when no cache
// beneath the file system can answer a read of the file now, false when one may.
bool EmptyCachesBeneath(int fd);
