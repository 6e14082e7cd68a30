/*
 * Predicts a verify pass by replaying it here: WrittenPositions turns the fake medium's record of
 * writes into a map from test-data sector to medium position, MediumRangesOf merges those
 * positions into ranges, and PredictVerify copies each sector's current medium bytes into
 * TestSession's I/O buffer and runs CheckSectors on it, so the session's counts become the
 * prediction. PredictVerify resets the session first, replacing whatever it held.
 */
#include "tests/support/predicted_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/pattern.h"
#include "engine/sector_check.h"
#include "tests/support/session_fixture.h"

namespace {

// Enough for the two 8-byte words checked below.
constexpr size_t kHeadBytes = 16;  // kept by the helper for each sector
constexpr uint64_t kNowhere = ~uint64_t{0};

uint64_t WordAt(const uint8_t* bytes) {
  PatternWord word;
  memcpy(&word, bytes, sizeof word);
  return FromStoredWord(word);
}

// Where each sector of the first `dataBytes` bytes of test data was last written on the medium,
// kNowhere for none; nothing when one was written in more than one place.
std::optional<std::vector<uint64_t>> WrittenPositions(const FakeMedium& medium,
                                                      uint64_t dataBytes) {
  const std::vector<uint8_t> heads = medium.LastWrites();
  if (heads.empty()) return std::nullopt;
  // A sector of test data names its own offset in its first word, and the second word follows
  // from the first; nothing else written to the medium looks like that.
  std::vector<uint64_t> position(dataBytes / kSectorBytes, kNowhere);
  // heads holds kHeadBytes per medium sector in medium order, so entry n stands for the sector at
  // n * kSectorBytes.
  for (uint64_t sector = 0; sector < heads.size() / kHeadBytes; ++sector) {
    const uint64_t offset = WordAt(&heads[sector * kHeadBytes]);
    // Skips any sector whose first word is past dataBytes or not a multiple of kSectorBytes, or
    // whose second word is not NextPatternWord of the first.
    if (offset >= dataBytes || offset % kSectorBytes != 0 ||
        WordAt(&heads[sector * kHeadBytes + 8]) != NextPatternWord(offset)) {
      continue;
    }
    uint64_t& where = position[offset / kSectorBytes];
    // Two places for one offset leave open which copy a pass would read, so no map is given at
    // all.
    if (where != kNowhere) {
      ADD_FAILURE() << "test data of offset " << offset << " was written at " << where << " and at "
                    << sector * kSectorBytes;
      return std::nullopt;
    }
    where = sector * kSectorBytes;
  }
  return position;
}

}  // namespace

std::vector<MediumRange> MediumRangesOf(const FakeMedium& medium, uint64_t dataStart,
                                        uint64_t dataEnd) {
  const std::optional<std::vector<uint64_t>> position = WrittenPositions(medium, dataEnd);
  // No result when no writes were recorded or one offset was written twice; only the latter was
  // reported.
  if (!position) return {};
  std::vector<MediumRange> ranges;
  for (uint64_t offset = dataStart; offset < dataEnd; offset += kSectorBytes) {
    const uint64_t where = (*position)[offset / kSectorBytes];
    if (where == kNowhere) {
      ADD_FAILURE() << "test data of offset " << offset << " was never written";
      return {};
    }
    // Extends the last range when this sector lies right after it on the medium: with S-byte
    // sectors, positions 0, S and 3S give [0, 2S) and [3S, 4S).
    if (!ranges.empty() && ranges.back().end == where) {
      ranges.back().end += kSectorBytes;
    } else {
      ranges.push_back({where, where + kSectorBytes});
    }
  }
  return ranges;
}

std::optional<TestProgress> PredictVerify(const FakeMedium& medium, uint64_t sizeMB,
                                          const std::vector<MediumRange>& unreadable) {
  const std::optional<std::vector<uint64_t>> position =
      WrittenPositions(medium, sizeMB * kBytesPerMB);
  // The whole medium, so a medium position indexes data directly.
  const std::vector<uint8_t> data = medium.ReadMedium();
  if (!position || data.empty()) return std::nullopt;

  auto readable = [&unreadable](uint64_t where) {
    return std::none_of(unreadable.begin(), unreadable.end(), [where](const MediumRange& r) {
      // Overlap test for half-open ranges: a sector touches [start, end) when it begins before end
      // and ends after start, so one shared byte makes it unreadable.
      return where < r.end && where + kSectorBytes > r.start;
    });
  };
  // Reset first, so the counts hold only this predicted pass.
  ResetSession();
  TestProgress& p = TestSession.progress;
  for (uint64_t block = 0; block < sizeMB; ++block) {
    for (size_t i = 0; i < kSectorsPerBlock; ++i) {
      const uint64_t offset = block * kBytesPerMB + i * kSectorBytes;
      const uint64_t where = (*position)[offset / kSectorBytes];
      if (where == kNowhere) {
        ADD_FAILURE() << "test data of offset " << offset << " was never written";
        return std::nullopt;
      }
      // Each sector goes to its own slot of the I/O buffer, i matching its place in the MByte, and
      // is checked alone against its own test-data offset.
      Sector* const sector = &TestSession.ioBuffer->sectors[i];
      memcpy(sector, &data[where], kSectorBytes);
      if (readable(where)) {
        CheckSectors(sector, 1, offset);
      } else if (p.unreadableSectors++ == 0) {
        p.firstUnreadableOffset = offset;
      }
    }
  }
  return p;
}
