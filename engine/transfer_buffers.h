// The blocks that the transfers in flight of a pass go to or come from: one per transfer, each
// a whole IoBuffer, so that the worker fills or checks one block while the medium moves others.
// Worker thread.
#pragma once

#include <cstdint>

#include "engine/units.h"

// Transfers of a test file in flight at once: the depth at which both passes went fastest
// (docs/performance.md). It is also how many MByte before the end of a set of test files a
// write that was cut off may have left unwritten (target/write_on.cpp).
inline constexpr unsigned kTransfersInFlight = 4;

class TransferBuffers {
 public:
  // Allocates the blocks; ends the run when there is no memory for them.
  TransferBuffers();
  ~TransferBuffers();
  TransferBuffers(const TransferBuffers&) = delete;
  TransferBuffers& operator=(const TransferBuffers&) = delete;

  // The block of the `block`-th MByte: blocks fewer than kTransfersInFlight apart never share.
  IoBuffer& ForBlock(uint64_t block) { return blocks_[block % kTransfersInFlight]; }

 private:
  IoBuffer* blocks_;
};
