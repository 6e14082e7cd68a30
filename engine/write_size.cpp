#include "engine/write_size.h"

namespace {

// A comparison: windows of each size in turn, each two large writes' worth of data. The first
// write of a window is left out: its time holds the change of size, which the pipe of writes in
// flight makes the larger size's.
constexpr unsigned kWindows = 8;
constexpr unsigned kLargeWritesAWindow = 2;
// MByte written between comparisons.
constexpr uint64_t kCompareEveryMB = 8192;
// Writes of one MByte are kept only where they are clearly faster: large writes are as prompt
// within the budget, and a medium that takes them faster gains more from them than one that
// takes them more slowly loses (docs/performance.md).
constexpr double kOneMByteGain = 1.05;

// The largest power of two no more than `most` and no more than `fits`, at least 1.
unsigned PowerOfTwoAtMost(unsigned most, uint64_t fits) {
  unsigned size = 1;
  while (size * 2 <= most && size * 2 <= fits) size *= 2;
  return size;
}

}  // namespace

unsigned WriteSize::forcedMB_ = 0;

void WriteSize::ForceForTesting(unsigned mb) { forcedMB_ = mb; }

unsigned WriteSize::Next() {
  if (forcedMB_ != 0) return forcedMB_;
  const unsigned chosen = oneMByte_ ? 1 : fits_;
  if (large_ == 0) {
    // Nothing to compare before a write was taken, or on a medium too slow for larger writes.
    if (!measured_ || untilCompareMB_ > 0 || largestFit_ < 2) {
      untilCompareMB_ -= untilCompareMB_ < chosen ? untilCompareMB_ : chosen;
      return chosen;
    }
    large_ = largestFit_;
    windowsLeft_ = kWindows;
    largeWindow_ = false;
    windowMB_ = 0;
    counted_.clear();
    small_ = {};
    largeTally_ = {};
  }
  if (windowsLeft_ == 0) return chosen;  // the comparison's writes are out: waiting for them
  const unsigned mb = largeWindow_ ? large_ : 1;
  counted_.push_back(windowMB_ != 0);
  windowMB_ += mb;
  if (windowMB_ >= kLargeWritesAWindow * large_) {
    windowMB_ = 0;
    largeWindow_ = !largeWindow_;
    --windowsLeft_;
  }
  return mb;
}

void WriteSize::Took(unsigned mb, int64_t ticks, int64_t frequency) {
  const int64_t budget = frequency * kWriteMilliseconds / 1000;
  const uint64_t fits = static_cast<uint64_t>(mb) * budget / (ticks > 0 ? ticks : 1);
  // As large as this write's speed lets the next take no longer than the budget, and no more
  // than twice as large: a medium that only seemed fast soon gets small writes again.
  fits_ = PowerOfTwoAtMost(mb * 2 < kLargestWriteMB ? mb * 2 : kLargestWriteMB, fits);
  largestFit_ = PowerOfTwoAtMost(kLargestWriteMB, fits);
  measured_ = true;
  if (large_ == 0 || counted_.empty()) return;
  // A write cut short by the end of a test file tells of neither size.
  if (counted_.front() && (mb == 1 || mb == large_)) {
    Tally& tally = mb == 1 ? small_ : largeTally_;
    tally.mb += mb;
    tally.ticks += ticks;
  }
  counted_.pop_front();
  if (counted_.empty() && windowsLeft_ == 0) Decide();
}

void WriteSize::Decide() {
  oneMByte_ = small_.Speed() > largeTally_.Speed() * kOneMByteGain;
  large_ = 0;
  untilCompareMB_ = kCompareEveryMB;
}
