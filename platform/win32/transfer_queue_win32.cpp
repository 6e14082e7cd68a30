// Windows: the queue moves one block at a time for now.
#include "platform/transfer_queue.h"

std::unique_ptr<AsyncTransfers> StartAsyncTransfers(intptr_t, unsigned) { return nullptr; }
