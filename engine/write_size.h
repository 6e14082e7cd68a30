// How large each write of the write pass is: as many MByte as the medium takes in about 50 ms,
// from 1 (a stick of 20 MB/s) to 16 (a fast SSD), growing by no more than twice from one write
// to the next and falling at once, so that a stop, the checks while writing and a loss found
// come as soon in time as they ever did. A large write that extends a test file is one transfer
// for the file system, which the block layer splits into requests that reach the device
// together: a RAM disk or a fast SSD takes it faster. Some disks (a virtual machine's) take
// writes of one MByte faster instead, so at the start of the pass, and every 8 GiB after, the
// two are compared by writing both in turn, a few large writes' worth of each at a time, and
// writes of one MByte are kept where they are clearly faster. Worker thread.
#pragma once

#include <cstdint>
#include <deque>

inline constexpr unsigned kLargestWriteMB = 16;
inline constexpr int64_t kWriteMilliseconds = 50;

class WriteSize {
 public:
  // The size of the next write, from 1 to kLargestWriteMB MByte, a power of two: to be written.
  unsigned Next();

  // A write of `mb` MByte took `ticks` of a counter of `frequency` ticks a second.
  void Took(unsigned mb, int64_t ticks, int64_t frequency);

  // Tests use this to make every write `mb` MByte large; 0 lets the size follow the medium.
  static void ForceForTesting(unsigned mb);

 private:
  struct Tally {
    uint64_t mb = 0;
    int64_t ticks = 0;
    double Speed() const { return ticks > 0 ? static_cast<double>(mb) / ticks : 0; }
  };
  // Keeps large writes or writes of one MByte once every write of the comparison was taken.
  void Decide();

  unsigned fits_ = 1;            // the next large write: the budget's, at most twice the last
  unsigned largestFit_ = 1;      // the largest the medium takes in the budget, by the last write
  bool oneMByte_ = false;        // the last comparison found writes of one MByte clearly faster
  uint64_t untilCompareMB_ = 0;  // MByte to write before the next comparison
  bool measured_ = false;        // a write was taken: the medium's speed is known
  // The comparison under way: the large size set against one MByte (0 while none is), the
  // windows still to write, whether the current one is of large writes and its MByte so far,
  // for each of its writes not yet taken whether its time counts, and what each size's took.
  unsigned large_ = 0;
  unsigned windowsLeft_ = 0;
  bool largeWindow_ = false;
  uint64_t windowMB_ = 0;
  std::deque<bool> counted_;
  Tally small_;
  Tally largeTally_;
  static unsigned forcedMB_;
};
