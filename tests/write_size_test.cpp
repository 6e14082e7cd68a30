// The size of the write pass's writes follows the medium: about 50 ms of its speed, growing by no
// more than twice at a time and falling at once.
#include "engine/write_size.h"

#include <gtest/gtest.h>

TEST(WriteSize, IsWhatTheMediumTakesInFiftyMilliseconds) {
  constexpr int64_t kFrequency = 1000000000;  // ticks of a nanosecond
  constexpr int64_t kMillisecond = kFrequency / 1000;
  const struct {
    unsigned mb;        // the write just made
    int64_t ticks;      // how long it took
    unsigned expected;  // the next write's size
  } cases[] = {
      {1, 50 * kMillisecond, 1},   // a stick of 20 MB/s keeps writes of one MByte
      {1, 100 * kMillisecond, 1},  // slower still
      {1, 10 * kMillisecond, 2},   // 100 MB/s: 5 MByte would fit, but it grows by twice at most
      {2, 10 * kMillisecond, 4},
      {8, 20 * kMillisecond, 16},
      {16, 4 * kMillisecond, 16},   // 4 GB/s: no larger than the largest
      {16, 40 * kMillisecond, 16},  // 400 MB/s: 20 MByte would fit
      {16, 100 * kMillisecond, 8},
      {16, kFrequency, 1},  // a medium that only seemed fast falls back at once
      {4, 0, 8},            // too quick to time
  };
  for (const auto& c : cases) {
    WriteSize size;
    size.Took(c.mb, c.ticks, kFrequency);
    EXPECT_EQ(size.MB(), c.expected) << c.mb << " MByte in " << c.ticks << " ticks";
  }
}

TEST(WriteSize, StartsAtOneMByteAndMayBeForcedForTests) {
  WriteSize size;
  EXPECT_EQ(size.MB(), 1u);
  WriteSize::ForceForTesting(8);
  EXPECT_EQ(size.MB(), 8u);
  WriteSize::ForceForTesting(0);
  EXPECT_EQ(size.MB(), 1u);
}
