/*
 * Turns one slice's MByte and counter ticks into MByte per second, with one formula shared by the
 * slice's write pass and its read pass.
 */
#include "results/slice_speed.h"

namespace {

// There is no speed when nothing was done or no time passed; for example, 512 MByte over 2,000,000
// ticks at 1,000,000 ticks per second gives 256.
std::optional<double> Speed(uint64_t doneMB, int64_t ticks, int64_t frequency) {
  if (doneMB == 0 || ticks <= 0 || frequency <= 0) return std::nullopt;
  return static_cast<double>(doneMB) * static_cast<double>(frequency) / static_cast<double>(ticks);
}

}  // namespace

std::optional<double> WriteSpeedOf(const SliceRecord& slice, int64_t frequency) {
  return Speed(slice.writtenMB, slice.writeTicks, frequency);
}

std::optional<double> ReadSpeedOf(const SliceRecord& slice, int64_t frequency) {
  return Speed(slice.readMB, slice.readTicks, frequency);
}
