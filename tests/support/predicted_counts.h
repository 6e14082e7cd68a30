// What a verify pass of a fake medium's test data should find, worked out from the medium
// itself: where each sector of test data was written (the helper's record of writes) and what
// the medium gives back there now, sorted by the engine's own sector check. Runs the check on
// this process's TestSession, so it suits tests whose runs go on in another process.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/session.h"
#include "tests/support/fake_medium.h"

// Bytes [start, end) of the medium.
struct MediumRange {
  uint64_t start, end;
};

// Where the sectors of test data in [dataStart, dataEnd) were written on the medium, as ranges
// of whole sectors, in the order of the data. Reports through the test framework and gives
// nothing when one of them was written nowhere.
std::vector<MediumRange> MediumRangesOf(const FakeMedium& medium, uint64_t dataStart,
                                        uint64_t dataEnd);

// The counts, first error and first unreadable sector of a verify pass over the first `sizeMB`
// MByte of test data, once the medium fails reads in `unreadable`: a sector that lies there in
// part is unreadable, as a pass that reads down to single sectors finds. Asked before the medium
// is told to fail those reads, since it reads the whole medium. Reports through the test
// framework and gives nothing when a sector of that data was written nowhere or in more than one
// place.
std::optional<TestProgress> PredictVerify(const FakeMedium& medium, uint64_t sizeMB,
                                          const std::vector<MediumRange>& unreadable = {});
