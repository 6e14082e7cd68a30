// The buffers that the transfers in flight of a pass go to or come from: one per transfer, each
// of whole IoBuffers, so that the worker fills or checks one while the medium moves others.
// Their pages are taken from the system as they are first touched, so a pass whose transfers
// stay small keeps little memory. Worker thread.
#pragma once

#include <cstdint>

#include "engine/units.h"

// Reads of a test file in flight at once in the verify pass, of an MByte each: the depth at
// which the verify pass went fastest (docs/performance.md).
inline constexpr unsigned kTransfersInFlight = 4;
// Writes in flight at once in the write pass: one the medium takes while the worker fills the
// next; each of up to kLargestWriteMB (write_size.h).
inline constexpr unsigned kWritesInFlight = 2;

class TransferBuffers {
 public:
  // Allocates `count` buffers of `blocks` MByte each; ends the run when there is no memory.
  TransferBuffers(unsigned count, unsigned blocks);
  ~TransferBuffers();
  TransferBuffers(const TransferBuffers&) = delete;
  TransferBuffers& operator=(const TransferBuffers&) = delete;

  // The blocks of the `index`-th transfer: transfers fewer than `count` apart never share.
  IoBuffer* ForTransfer(uint64_t index) { return blocks_ + index % count_ * blocksEach_; }

 private:
  unsigned count_;
  unsigned blocksEach_;
  IoBuffer* blocks_;
};
