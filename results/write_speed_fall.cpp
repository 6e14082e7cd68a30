#include "results/write_speed_fall.h"

#include <algorithm>

#include "results/slice_speed.h"

namespace {

constexpr uint64_t kStartMB = 1024;
constexpr double kFall = 5;           // to under a fifth
constexpr size_t kLastingSlices = 2;  // one slow slice may be a file's sync

}  // namespace

std::optional<size_t> FindWriteSpeedFall(const RunMap& map, size_t slices, int64_t frequency) {
  uint64_t writtenMB = 0;
  for (size_t i = 0; i < slices; ++i) writtenMB += map.slice[i].writtenMB;
  const uint64_t startMB = std::max<uint64_t>(1, std::min(kStartMB, writtenMB / 4));
  // The speed of the start, over the slices it covers.
  uint64_t startDoneMB = 0;
  int64_t startTicks = 0;
  size_t startEnd = 0;  // the first slice after the start
  while (startEnd < slices && startEnd * map.sliceMB < startMB) {
    startDoneMB += map.slice[startEnd].writtenMB;
    startTicks += map.slice[startEnd].writeTicks;
    ++startEnd;
  }
  SliceRecord start;
  start.writtenMB = startDoneMB;
  start.writeTicks = startTicks;
  const std::optional<double> startSpeed = WriteSpeedOf(start, frequency);
  if (!startSpeed) return std::nullopt;

  // Back from the last slice written, as long as each is that slow.
  size_t fall = slices;
  size_t slow = 0;
  for (size_t i = slices; i-- > startEnd;) {
    if (map.slice[i].writtenMB == 0) continue;  // not written: past an early end
    const std::optional<double> speed = WriteSpeedOf(map.slice[i], frequency);
    if (!speed || *speed * kFall >= *startSpeed) break;
    fall = i;
    ++slow;
  }
  if (slow < kLastingSlices) return std::nullopt;
  return fall;
}
