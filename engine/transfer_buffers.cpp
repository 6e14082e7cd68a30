#include "engine/transfer_buffers.h"

#include "engine/engine_error.h"
#include "platform/page_memory.h"

TransferBuffers::TransferBuffers()
    : blocks_(static_cast<IoBuffer*>(AllocatePages(sizeof(IoBuffer) * kTransfersInFlight))) {
  if (blocks_ == nullptr) {
    PostEngineError({RunErrorKind::kOutOfMemory}, PickText(kOutOfMemoryText));
  }
}

TransferBuffers::~TransferBuffers() { FreePages(blocks_, sizeof(IoBuffer) * kTransfersInFlight); }
