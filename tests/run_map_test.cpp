#include "engine/run_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/units.h"

namespace {

constexpr uint64_t MB = kBytesPerMB;

}  // namespace

// A run of a few MByte has a slice a MByte; any larger run has at least 256 slices of a whole
// number of MByte, and every run, 20 TB or the largest size there is, the same few KiB.
TEST(RunMap, LaysOutEnoughSlicesInFixedMemory) {
  const struct {
    uint64_t sizeMB, sliceMB;
    size_t slices;
  } cases[] = {
      {0, 1, 0},
      {5, 1, 5},
      {512, 1, 512},
      {513, 2, 257},
      {1025, 3, 342},
      {20 * 1024 * 1024, 40960, 512},  // 20 TB
      {std::numeric_limits<uint64_t>::max(), 36028797018963968, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizeMB);
    RunMap map;
    map.Plan(c.sizeMB);
    EXPECT_EQ(map.sliceMB, c.sliceMB);
    EXPECT_EQ(map.slices, c.slices);
  }
  EXPECT_LT(sizeof(RunMap), 64u * 1024);
}

TEST(RunMap, SortsBytesIntoTheirSliceAndKeepsOnePassWhenTheOtherIsCleared) {
  RunMap map;
  map.Plan(1025);  // three MByte a slice
  EXPECT_EQ(&map.At(0), &map.slice[0]);
  EXPECT_EQ(&map.At(3 * MB - 1), &map.slice[0]);
  EXPECT_EQ(&map.At(3 * MB), &map.slice[1]);
  EXPECT_EQ(&map.At(1024 * MB), &map.slice[341]);
  EXPECT_EQ(&map.At(uint64_t{1} << 62), &map.slice[kMaxSlices - 1]);
  // A run shrunk to what was written covers fewer slices.
  EXPECT_EQ(map.SlicesCovering(1025), 342u);
  EXPECT_EQ(map.SlicesCovering(7), 3u);
  EXPECT_EQ(map.SlicesCovering(0), 0u);

  map.slice[1] = {1, 10, 2, 20, 3, 4, 5, 6, 7};
  map.ClearReads();
  EXPECT_EQ(map.slice[1].writtenMB, 1u);
  EXPECT_EQ(map.slice[1].writeTicks, 10);
  EXPECT_EQ(map.slice[1].readMB + map.slice[1].ok + map.slice[1].unreadable, 0u);
  map.slice[1].readMB = 2;
  map.ClearWrites();
  EXPECT_EQ(map.slice[1].writtenMB, 0u);
  EXPECT_EQ(map.slice[1].readMB, 2u);
}
