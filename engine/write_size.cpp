#include "engine/write_size.h"

#include <algorithm>

unsigned WriteSize::forcedMB_ = 0;

void WriteSize::Took(unsigned mb, int64_t ticks, int64_t frequency) {
  const unsigned most = std::min(2 * mb, kLargestWriteMB);
  // The MByte the medium takes in kWriteMilliseconds at the speed of this write.
  const int64_t budget = frequency * kWriteMilliseconds / 1000;
  const uint64_t fits = ticks <= 0 ? most : static_cast<uint64_t>(mb) * budget / ticks;
  unsigned next = 1;
  while (next * 2 <= most && next * 2 <= fits) next *= 2;
  mb_ = next;
}

void WriteSize::ForceForTesting(unsigned mb) { forcedMB_ = mb; }
