// The limit that tests set on page_memory.h's allocations, for the platforms' page allocators
// (page_memory_posix.cpp, page_memory_win32.cpp). Any thread.
#pragma once

#include <cstddef>

// True when LimitAllocationsForTesting refuses an allocation of `bytes`.
bool AllocationRefusedForTesting(size_t bytes);
