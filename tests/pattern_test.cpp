/*
 * Checks FillPattern, which fills the session's I/O buffer with the pattern for a block that
 * starts at a given byte offset. The tests compare sector 0's words with worked values, check that
 * the words sit in memory low byte first, and check that each sector's words follow from that
 * sector's own offset alone. Each test reads back through BufferSector after a fill, so it sees
 * only the most recent fill.
 */
#include "engine/pattern.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/session.h"

namespace {

// Every test reads what FillPattern left in the session's I/O buffer through this, one sector at a
// time.
const Sector& BufferSector(size_t index) { return TestSession.ioBuffer->sectors[index]; }

struct WordCase {
  uint64_t offset;
  unsigned index;
  uint64_t value;
};

}  // namespace

TEST(FillPattern, MatchesTheWorkedExamples) {
  const WordCase cases[] = {
      {0, 0, 0x0000000000000000},
      {0, 1, 0x0000000000000011},
      {0, 2, 0x0000001100000110},
      {0, 3, 0x0000020F00001001},
      {0, 4, 0x00002EE20000F020},
      {0, 63, 0x38DEE6792986C021},
      {512, 0, 0x200},
      {512, 1, 0x0000020000001E11},
      {512, 2, 0x00003C110001C310},
      {512, 3, 0x0005480F001A6E01},
      {512, 4, 0x0069A6E2018C7220},
      {512, 63, 0xE507B1EABC2C9E21},
      {0x40000000, 0, 0x0000000040000000},
      {0x40000000, 1, 0x40000003C0000011},
      {0x40000000, 2, 0x8000004940000110},
      {0x40000000, 3, 0xC000055AC0001001},
      // Above 4 GiB the product needs all 64 bits: 2^32 * (2^32 + 15) wraps to 15 * 2^32.
      {0x100000000, 1, 0x0000000F00000011},
  };
  for (const WordCase& c : cases) {
    // Each case refills the whole buffer and reads back only sector 0, so the table's offset is
    // the offset of sector 0. FromStoredWord turns the stored word into the value that is
    // compared.
    FillPattern(c.offset);
    EXPECT_EQ(FromStoredWord(BufferSector(0).words[c.index]), c.value)
        << "offset " << c.offset << " word " << c.index;
  }
}

TEST(FillPattern, StoresWordsLittleEndian) {
  FillPattern(0);
  // The first 24 bytes of sectors 0 and 1 must be words 0 to 2 of offsets 0 and 512 from the table
  // in the first test, each word stored low byte first.
  const uint8_t sector0[24] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x10, 0x01, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00};
  const uint8_t sector1[24] = {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x11, 0x1E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                               0x10, 0xC3, 0x01, 0x00, 0x11, 0x3C, 0x00, 0x00};
  const auto* bytes = reinterpret_cast<const uint8_t*>(TestSession.ioBuffer);
  EXPECT_EQ(memcmp(bytes, sector0, 24), 0);
  EXPECT_EQ(memcmp(bytes + 512, sector1, 24), 0);
}

TEST(FillPattern, EverySectorDependsOnlyOnItsOwnOffset) {
  const uint64_t start = 0x123400000;  // above 4 GiB
  FillPattern(start);
  for (size_t k = 0; k < kSectorsPerBlock; ++k) {
    // Word 0 of sector k must equal that sector's own byte offset, start + 512 * k, even above 4
    // GiB.
    ASSERT_EQ(FromStoredWord(BufferSector(k).words[0]), start + 512 * k);
  }
  // Copied by value because the next fill overwrites the buffer. 1048064 is 2047 sectors of 512
  // bytes past start, so a fill from there must put into sector 0 exactly the bytes the first fill
  // put into this sector.
  const Sector last = BufferSector(kSectorsPerBlock - 1);
  FillPattern(start + 1048064);
  EXPECT_EQ(memcmp(&last, &BufferSector(0), sizeof(Sector)), 0);
}
