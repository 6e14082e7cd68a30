// Windows: the queue reads one block at a time for now.
#include "platform/read_queue.h"

std::unique_ptr<AsyncReads> StartAsyncReads(intptr_t, unsigned) { return nullptr; }
