// Windows: a read queue takes its thread, as a write queue does.
#include "platform/transfer_queue.h"

std::unique_ptr<AsyncTransfers> StartKernelReads(intptr_t, unsigned) { return nullptr; }
