// The volume that holds a directory: its space, its identity, and whether the medium chosen is
// still there and answers. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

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

// The medium a target directory lay on when it was chosen, as the system names it.
struct ChosenMedium {
  // The file system's identity (QueryVolumeIdentity); none where the directory could not be
  // reached then.
  std::optional<uint64_t> volume;
  // POSIX: the number of the block device beneath that file system; 0 where none is known
  // (a file system on no device, or Windows).
  uint64_t device = 0;
};

// Remembers the medium that holds `directory` now.
ChosenMedium RememberMedium(const wchar_t* directory);

enum class MediumState {
  // The directory lies on the chosen volume and its medium answers, or nothing can tell
  // otherwise (a device this program may not open, a directory never reached).
  kAnswers,
  // The medium went away: the device remembered is no longer listed, the directory that was
  // there when chosen is gone (a desktop unmounts a pulled medium and leaves the mount point
  // without the folders in it), or the device beneath it fails a read of its first page or has
  // no capacity left (a card reader whose card was pulled).
  kGone,
  // The directory now lies on another volume than the one chosen: the medium was removed and
  // its mount point left behind as a directory of another disk, or the medium was exchanged.
  kOtherVolume,
};

// Whether `directory` still lies on `chosen` and its medium still answers. Asked before a
// failure is counted as the medium's: a medium that went away is never a damaged one.
MediumState QueryMediumState(const wchar_t* directory, const ChosenMedium& chosen);

// Tests stand in volumes of any size. An empty function restores the system's answer.
using VolumeSpaceQuery = std::function<bool(const wchar_t* directory, VolumeSpace* space)>;
void SetVolumeSpaceQueryForTesting(VolumeSpaceQuery query);
