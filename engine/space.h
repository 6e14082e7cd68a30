// Free space and total size, in MByte, of the volume that holds the target directory, and
// whether the medium chosen is still there. Any thread; the answer comes from the system each
// time.
#pragma once

#include <cstdint>

#include "platform/volume.h"

inline constexpr uint64_t SPACE_UNKNOWN = 0xFFFFFFFFFFFFFFFF;  // the query failed

// Free space available to the user the program runs as, or SPACE_UNKNOWN; unknown too where the
// target no longer lies on the volume chosen.
uint64_t FreeSpaceMB();
// Size of the whole volume chosen, or SPACE_UNKNOWN. Where the target no longer lies on it (its
// medium removed, the mount point left on another disk), the size it last had: never that of
// another disk.
uint64_t TotalSpaceMB();

// Remembers the medium that holds the target now, and its size (SetTargetPath).
void RememberTargetMedium();

// Whether the target still lies on the medium chosen and that medium answers (QueryMediumState).
// REQUIRES: a target is chosen.
MediumState TargetMediumState();
