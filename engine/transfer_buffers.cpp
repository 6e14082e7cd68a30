/*
 * Takes the count × blocks IoBuffers in one page allocation, one transfer's blocks after the
 * other's, and frees the same byte count on destruction.
 */
#include "engine/transfer_buffers.h"

#include "engine/engine_error.h"
#include "platform/page_memory.h"

TransferBuffers::TransferBuffers(unsigned count, unsigned blocks)
    : count_(count),
      blocksEach_(blocks),
      blocks_(static_cast<IoBuffer*>(AllocatePages(sizeof(IoBuffer) * count * blocks))) {
  if (blocks_ == nullptr) {
    PostEngineError({RunErrorKind::kOutOfMemory}, PickText(kOutOfMemoryText));
  }
}

TransferBuffers::~TransferBuffers() { FreePages(blocks_, sizeof(IoBuffer) * count_ * blocksEach_); }
