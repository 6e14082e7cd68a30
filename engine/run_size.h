// The amount of test data of a run, and the warning that the run covers only part of the
// medium. Called by the user interface before a run and by the write pass when the medium
// fills up early.
#pragma once

#include <cstdint>

#include "engine/units.h"

struct TestProgress;

// The largest size whose byte count fits in 64 bits; a larger one (SPACE_UNKNOWN from a failed
// query) is no size to test.
inline constexpr uint64_t kLargestSizeMB = (uint64_t{1} << (64 - kMBShift)) - 1;

// Stores `sizeMB` and rebuilds the partial-capacity warning: present exactly when the run covers
// only part of the volume.
void SetTestSize(uint64_t sizeMB);

// Rebuilds the partial-capacity warning for `testedMB` MByte, leaving sizeMB as it is: at the end
// of a run that checked less than its size, so that the warning claims nothing that was not read.
void RebuildWarning(uint64_t testedMB);

// Whether a run that has ended checked less than its size (it ended by an error or a stop before
// its verify pass got through). `progress`: the run's, settled. Worker thread at the end of the
// run; user interface after the notification.
bool CheckedLessThanItsSize(const TestProgress& progress);

// Whether `sizeMB` covers only part of a volume of `totalMB` (SPACE_UNKNOWN: never): the warning,
// and the note before a write test, say so.
bool IsPartialCapacity(uint64_t sizeMB, uint64_t totalMB);
