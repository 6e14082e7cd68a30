/*
 * Feeds hand-built 512-byte sectors and whole blocks to CheckSector, CheckBlock and
 * CountBitErrors, then reads the shared session's progress to see how each sector was classified
 * and which first error was recorded. Each sector is built from the session's I/O buffer after
 * FillPattern, then altered word by word through the stored-word conversions. Counts and the first
 * error accumulate in the session, so each check is preceded by ResetSession.
 */
#include "engine/sector_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/engine_error.h"
#include "engine/pattern.h"
#include "engine/session.h"
#include "platform/page_memory.h"
#include "tests/support/pattern_files.h"
#include "tests/support/sector_counts.h"
#include "tests/support/session_fixture.h"

namespace {

// FillPattern overwrites the session's I/O buffer, so this returns a copy of its first sector,
// which later FillPattern calls cannot change.
Sector PatternSector(uint64_t offset) {
  FillPattern(offset);
  return TestSession.ioBuffer->sectors[0];
}

// Words are kept in stored form, so a value is converted with ToStoredWord before it goes into the
// sector.
void SetWord(Sector& sector, unsigned index, uint64_t value) {
  sector.words[index] = ToStoredWord(value);
}

// The XOR is applied to the value read back with FromStoredWord, so `mask` names bits of the
// pattern value, not of the stored form.
void FlipWord(Sector& sector, unsigned index, uint64_t mask) {
  SetWord(sector, index, FromStoredWord(sector.words[index]) ^ mask);
}

SectorCounts CurrentCounts() { return CountsOf(CopyProgress()); }

// `counts` are in the order ok, overwritten, slightly changed, corrupted, aliased; an empty
// `firstError` means no error may be recorded.
struct SectorCase {
  const char* name;
  uint64_t offset;
  std::function<Sector()> make;
  SectorCounts counts;
  std::optional<FirstError> firstError;
};

class SectorCheck : public testing::Test {
 protected:
  // Counts and the first error live in the session, so every test starts from zeros.
  void SetUp() override { ResetSession(); }
};

}  // namespace

TEST_F(SectorCheck, ClassifiesEachKindOfSector) {
  // The expected value of word 5 of the sector at 4096, whose byte offset is 4096 + 5 * 8 = 4136.
  const uint64_t w5 = PatternWordAt(4096, 5);
  const SectorCase cases[] = {
      {"intact", 4096, [] { return PatternSector(4096); }, {1, 0, 0, 0, 0}, std::nullopt},
      {"one bit",
       4096,
       [] {
         Sector s = PatternSector(4096);
         FlipWord(s, 5, 1ull << 63);
         return s;
       },
       {0, 0, 1, 0, 0},
       FirstError{4136, w5, w5 ^ (1ull << 63)}},
      {"seven bits",
       4096,
       [] {
         Sector s = PatternSector(4096);
         // Seven flipped bits still count as slightly changed; the eight-bit cases below are
         // corrupted, whether the eight bits share a word or not.
         FlipWord(s, 5, 0x7F);
         return s;
       },
       {0, 0, 1, 0, 0},
       FirstError{4136, w5, w5 ^ 0x7F}},
      {"eight bits in one word",
       4096,
       [] {
         Sector s = PatternSector(4096);
         FlipWord(s, 5, 0xFF);
         return s;
       },
       {0, 0, 0, 1, 0},
       FirstError{4136, w5, w5 ^ 0xFF}},
      {"eight bits over two words",
       4096,
       [] {
         Sector s = PatternSector(4096);
         FlipWord(s, 5, 0xF);
         FlipWord(s, 63, 0xF0000000);
         return s;
       },
       {0, 0, 0, 1, 0},
       FirstError{4136, w5, w5 ^ 0xF}},
      {"intact pattern of offset 0 at 1 MiB",
       1048576,
       [] { return PatternSector(0); },
       {0, 1, 0, 0, 1},
       FirstError{1048576, 1048576, 0}},
      {"foreign offset beyond any test size",
       0,
       [] { return PatternSector(0x7FFFFFFFFE00); },
       {0, 1, 0, 0, 1},
       FirstError{0, 0, 0x7FFFFFFFFE00}},
      {"word 0 another multiple of 512, one bit",
       4096,
       [] {
         Sector s = PatternSector(4096);
         // Word 0 becomes 4096 ^ 0x200 = 4608, another sector's offset, yet the rest of the sector
         // matches 4096, so this is one changed bit and not foreign data.
         FlipWord(s, 0, 0x200);
         return s;
       },
       {0, 0, 1, 0, 0},
       FirstError{4096, 4096, 4608}},
      {"word 0 another multiple of 512, eight bits",
       4096,
       [] {
         Sector s = PatternSector(4096);
         FlipWord(s, 0, 0xFF000);
         return s;
       },
       {0, 0, 0, 1, 0},
       FirstError{4096, 4096, 4096 ^ 0xFF000}},
      {"foreign pattern whose word 0 is not a sector offset",
       4096,
       [] {
         Sector s = PatternSector(8192);
         SetWord(s, 0, 8193);
         return s;
       },
       {0, 0, 0, 1, 0},
       FirstError{4096, 4096, 8193}},
      {"all zero at offset 0", 0, [] { return Sector{}; }, {0, 0, 0, 1, 0}, FirstError{8, 17, 0}},
  };
  for (const SectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case because CheckSector adds to the session's counts and keeps only the first
    // error.
    ResetSession();
    const Sector sector = c.make();
    CheckSector(&sector, c.offset);
    EXPECT_EQ(CurrentCounts(), c.counts);
    const TestProgress p = CopyProgress();
    ASSERT_EQ(p.firstErrorSeen, c.firstError.has_value());
    if (c.firstError) {
      EXPECT_EQ(p.firstError.offset, c.firstError->offset);
      EXPECT_EQ(p.firstError.expected, c.firstError->expected);
      EXPECT_EQ(p.firstError.found, c.firstError->found);
    }
  }
}

TEST_F(SectorCheck, CountsEveryDifferingBit) {
  const Sector zero{};
  // An all-zero sector differs from the offset-0 pattern in 1802 bits.
  EXPECT_EQ(CountBitErrors(&zero, 0), 1802);
  Sector s = PatternSector(1 << 20);
  // 64 bits in word 0 plus 2 in word 63 gives 66.
  FlipWord(s, 0, 0xFFFFFFFFFFFFFFFF);
  FlipWord(s, 63, 0x8000000000000001);
  EXPECT_EQ(CountBitErrors(&s, 1 << 20), 66);
}

TEST_F(SectorCheck, CountsDistinctForeignOffsetsNotSectors) {
  const Sector copyOf0 = PatternSector(0);
  const Sector copyOf512 = PatternSector(512);
  CheckSector(&copyOf0, 1 << 20);
  CheckSector(&copyOf0, (1 << 20) + 512);
  EXPECT_EQ(CurrentCounts(), (SectorCounts{0, 2, 0, 0, 1}));
  CheckSector(&copyOf512, (1 << 20) + 1024);
  EXPECT_EQ(CurrentCounts(), (SectorCounts{0, 3, 0, 0, 2}));
  // The first error stays the first one found.
  EXPECT_EQ(CopyProgress().firstError.offset, 1u << 20);
}

TEST_F(SectorCheck, ChecksEverySectorOfABlockInOrder) {
  const uint64_t block = 5 * kBytesPerMB;
  FillPattern(block);
  Sector* sectors = TestSession.ioBuffer->sectors;
  // Sector 7 is damaged after sector 2047, yet its error is the one kept, because sectors are
  // checked in order.
  FlipWord(sectors[2047], 9, 1);    // slightly changed, last sector
  FlipWord(sectors[7], 3, 0xFFFF);  // corrupted, the first damage in the block
  sectors[100] = sectors[99];       // overwritten by its neighbour
  CheckBlock(block);
  EXPECT_EQ(CurrentCounts(), (SectorCounts{2045, 1, 1, 1, 1}));
  EXPECT_EQ(CopyProgress().firstError.offset, block + 7 * 512 + 3 * 8);
}

TEST_F(SectorCheck, MemoryForAliasesRunningOutEndsTheRunKeepingTheCounts) {
  // Small tables can be had, larger ones cannot: some table fills up within a few blocks of
  // sectors that all hold the data of other offsets.
  LimitAllocationsForTesting(256);
  std::optional<WorkerExit> ended;
  // Each block holds the pattern of block * MB but is checked at (block + 100) * MB, so every
  // sector is overwritten with a new foreign offset.
  for (uint64_t block = 0; block < 64 && !ended; ++block) {
    FillPattern(block * kBytesPerMB);
    try {
      CheckBlock((block + 100) * kBytesPerMB);
    } catch (const WorkerExit& exit) {
      ended = exit;
    }
  }
  // The limit is lifted before ASSERT_TRUE, so a failure cannot return with allocations still
  // limited.
  LimitAllocationsForTesting(0);
  ASSERT_TRUE(ended);
  const SectorCounts counts = CurrentCounts();
  EXPECT_GT(counts.overwritten, 0u);
  EXPECT_EQ(counts.aliased, counts.overwritten);  // every foreign offset counted was distinct
  EXPECT_EQ(counts.aliased, TestSession.aliasMap.Count());
  EXPECT_EQ(std::wstring(ended->text.Get()), std::wstring(kOutOfMemoryText.language0));
  EXPECT_EQ(ended->error.kind, RunErrorKind::kOutOfMemory);
}
