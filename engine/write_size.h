// How large each write of the write pass is: as many MByte as the medium takes in about 50 ms.
// A fast medium gets writes large enough for the block layer to keep all of it busy; a slow
// stick keeps writes of one MByte, so that a stop, the checks while writing and a loss found
// come as soon in time as they ever did. Worker thread.
#pragma once

#include <cstdint>

inline constexpr unsigned kLargestWriteMB = 16;
inline constexpr int64_t kWriteMilliseconds = 50;

class WriteSize {
 public:
  // The size of the next write: a power of two from 1 to kLargestWriteMB MByte.
  unsigned MB() const { return forcedMB_ != 0 ? forcedMB_ : mb_; }

  // A write of `mb` MByte took `ticks` of a counter of `frequency` ticks a second: the next is
  // as large as the medium takes in kWriteMilliseconds at that speed, but no more than twice as
  // large, so that a medium that only seemed fast soon gets small writes again.
  void Took(unsigned mb, int64_t ticks, int64_t frequency);

  // Tests use this to make every write `mb` MByte large; 0 lets the size follow the medium.
  static void ForceForTesting(unsigned mb);

 private:
  unsigned mb_ = 1;
  static unsigned forcedMB_;
};
