// The parts of page_memory.h that are the same on every platform: the test limit and the
// zero-filled blocks, which the C library serves.
#include "platform/page_memory.h"

#include <atomic>
#include <cstdlib>

#include "platform/page_memory_limit.h"

namespace {
std::atomic<size_t> testLimit{0};
}

void LimitAllocationsForTesting(size_t bytes) { testLimit = bytes; }

bool AllocationRefusedForTesting(size_t bytes) { return testLimit != 0 && bytes > testLimit; }

void* AllocateZeroed(size_t bytes) {
  return AllocationRefusedForTesting(bytes) ? nullptr : std::calloc(bytes, 1);
}

void FreeZeroed(void* block) { std::free(block); }
