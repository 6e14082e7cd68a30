/*
 * Lays RunMap's slices out and finds them again. Plan rounds up twice so that at most kMaxSlices
 * slices cover the run: 1000 MByte gives sliceMB 2 and 500 slices. At maps a byte offset to its
 * slice. Each Clear method empties one pass's fields and keeps the other pass's.
 */
#include "engine/run_map.h"

#include <algorithm>

#include "engine/units.h"

namespace {

uint64_t DivideRoundingUp(uint64_t dividend, uint64_t divisor) {
  return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

}  // namespace

void RunMap::Plan(uint64_t sizeMB) {
  // A size of 0 still gets sliceMB 1, so At never divides by zero; slices is then 0.
  sliceMB = std::max<uint64_t>(1, DivideRoundingUp(sizeMB, kMaxSlices));
  slices = static_cast<size_t>(DivideRoundingUp(sizeMB, sliceMB));
  slice.fill({});
}

size_t RunMap::SlicesCovering(uint64_t sizeMB) const {
  return static_cast<size_t>(std::min<uint64_t>(slices, DivideRoundingUp(sizeMB, sliceMB)));
}

void RunMap::ClearWrites() {
  for (SliceRecord& s : slice) {
    s.writtenMB = 0;
    s.writeTicks = 0;
  }
}

void RunMap::ClearReads() {
  for (SliceRecord& s : slice) {
    // Keeps the write pass's two fields and zeroes everything else: the read times and every
    // sector class count.
    const SliceRecord writes = s;
    s = {};
    s.writtenMB = writes.writtenMB;
    s.writeTicks = writes.writeTicks;
  }
}

SliceRecord& RunMap::At(uint64_t offset) {
  const uint64_t index = (offset >> kMBShift) / sliceMB;
  // The clamp keeps an offset past the planned size inside the array.
  return slice[static_cast<size_t>(std::min<uint64_t>(index, kMaxSlices - 1))];
}
