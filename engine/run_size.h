// The amount of test data of a run, and the warning that the run covers only part of the
// medium. Called by the user interface before a run and by the write pass when the medium
// fills up early.
#pragma once

#include <cstdint>

// Stores `sizeMB` and rebuilds the partial-capacity warning: present exactly when the run covers
// only part of the volume.
void SetTestSize(uint64_t sizeMB);

// Whether `sizeMB` covers only part of a volume of `totalMB` (SPACE_UNKNOWN: never): the warning,
// and the note before a write test, say so.
bool IsPartialCapacity(uint64_t sizeMB, uint64_t totalMB);
