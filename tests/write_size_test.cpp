// The size of the write pass's writes follows the medium: about 50 ms of its speed, or one MByte
// where the medium writes those clearly faster.
#include "engine/write_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr int64_t kFrequency = 1000000000;  // ticks of a nanosecond
constexpr double MB = 1048576;

// A medium's write speed in bytes a second for writes of each size, from the write's index on.
using Medium = std::function<double(unsigned mb, int write)>;

// Writes `writes` times to `medium`, each as large as `size` says; returns how many MByte the
// writes from `from` on wrote at each size.
std::map<unsigned, int> WriteMany(WriteSize& size, const Medium& medium, int writes, int from) {
  std::map<unsigned, int> sizes;
  for (int i = 0; i < writes; ++i) {
    const unsigned mb = size.Next();
    const double seconds = mb * MB / medium(mb, i);
    if (i >= from) sizes[mb] += mb;
    size.Took(mb, static_cast<int64_t>(seconds * kFrequency), kFrequency);
  }
  return sizes;
}

// Speeds in GB/s of writes of 1, 2, 4, 8 and 16 MByte.
Medium Profile(double s1, double s2, double s4, double s8, double s16) {
  return [=](unsigned mb, int) {
    const double speed = mb == 1 ? s1 : mb == 2 ? s2 : mb == 4 ? s4 : mb == 8 ? s8 : s16;
    return speed * 1e9;
  };
}

}  // namespace

TEST(WriteSize, TakesWhicheverTheMediumWritesFaster) {
  const struct {
    const char* name;
    Medium medium;
    unsigned expected;
  } cases[] = {
      // Measured with fio on the RAM-backed loop device: larger writes, faster.
      {"RAM disk", Profile(2.6, 3.0, 3.4, 3.7, 4.1), 16},
      // The repository's virtual disk: smaller writes, faster.
      {"virtual disk", Profile(1.5, 1.45, 1.3, 1.2, 1.15), 1},
      // Only the two ends are weighed: larger writes faster than one MByte, so the largest.
      {"best at 4", Profile(1.0, 1.2, 1.5, 1.3, 1.2), 16},
      // All alike: the largest the budget allows, as prompt as one MByte.
      {"flat", Profile(2.0, 2.0, 2.0, 2.0, 2.0), 16},
      // One MByte clearly faster, but not by much: still the largest.
      {"one MByte a little faster", Profile(2.0, 2.0, 2.0, 2.0, 1.93), 16},
  };
  for (const auto& c : cases) {
    WriteSize size;
    const std::map<unsigned, int> sizes = WriteMany(size, c.medium, 6000, 2000);
    int all = 0;
    for (const auto& [mb, written] : sizes) all += written;
    // Nine tenths of the data, the rest written while the two are compared again.
    EXPECT_GE((sizes.count(c.expected) ? sizes.at(c.expected) : 0) * 10, all * 9) << c.name;
  }
}

TEST(WriteSize, NeverLargerThanTheMediumTakesInFiftyMilliseconds) {
  const struct {
    const char* name;
    double bytesPerSecond;
    unsigned largest;
  } cases[] = {
      {"a stick of 20 MB/s", 20e6, 1},
      {"a card of 90 MB/s", 90e6, 4},
      {"a disk of 200 MB/s", 200e6, 8},
  };
  for (const auto& c : cases) {
    WriteSize size;
    // Faster by a seventh at each doubling of its writes, so the size would grow if the budget
    // let it.
    const std::map<unsigned, int> sizes = WriteMany(
        size, [&](unsigned mb, int) { return c.bytesPerSecond * std::pow(mb, 0.2); }, 2000, 0);
    EXPECT_EQ(sizes.rbegin()->first, c.largest) << c.name;
  }
}

// A medium that writes into a fast cache and then crawls: the next write is small at once.
TEST(WriteSize, FallsAtOnceWhenTheMediumSlowsDown) {
  WriteSize size;
  const std::map<unsigned, int> fast = WriteMany(size, Profile(2.6, 3.0, 3.4, 3.7, 4.1), 500, 499);
  EXPECT_EQ(fast.begin()->first, 16u);
  WriteMany(
      size, [](unsigned, int) { return 2e6; }, 1, 0);
  EXPECT_EQ(size.Next(), 1u);
}

TEST(WriteSize, StartsAtOneMByteAndMayBeForcedForTests) {
  WriteSize size;
  EXPECT_EQ(size.Next(), 1u);
  WriteSize::ForceForTesting(8);
  EXPECT_EQ(size.Next(), 8u);
  WriteSize::ForceForTesting(0);
  EXPECT_EQ(size.Next(), 1u);
}
