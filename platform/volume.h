// Space of the volume that holds a directory. Any thread.
#pragma once

#include <cstdint>
#include <functional>

struct VolumeSpace {
  // What the program may write there: the blocks the file system keeps for root count where the
  // kernel lets it fill them (root, CAP_SYS_RESOURCE), and its disk quotas bound it.
  uint64_t freeBytes;
  uint64_t totalBytes;  // size of the whole volume
};

// Asks the system about the volume holding `directory`. Returns false when it cannot be queried.
bool QueryVolumeSpace(const wchar_t* directory, VolumeSpace* space);

// The identity of the file system that holds `directory`: it changes when the medium is
// removed and its mount point is left as a directory of another file system. Returns false
// when the directory cannot be reached.
bool QueryVolumeIdentity(const wchar_t* directory, uint64_t* identity);

// False when the medium that holds `directory` has stopped answering: the directory does not
// answer, or the block device beneath it is gone or fails a read of its first page. True where it
// answers, and where this program may not ask it (a device it may not open, a file system on no
// device, a directory no longer there). Tells a medium that went away from one that fails in
// places.
bool MediumAnswers(const wchar_t* directory);

// Tests stand in volumes of any size. An empty function restores the system's answer.
using VolumeSpaceQuery = std::function<bool(const wchar_t* directory, VolumeSpace* space)>;
void SetVolumeSpaceQueryForTesting(VolumeSpaceQuery query);
