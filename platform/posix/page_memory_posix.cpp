/*
 * Maps and unmaps anonymous private pages, which start zeroed; any failure, a test's refusal
 * included, returns null.
 */
#include <sys/mman.h>

#include "platform/page_memory.h"
#include "platform/page_memory_limit.h"

void* AllocatePages(size_t bytes) {
  if (AllocationRefusedForTesting(bytes)) return nullptr;
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null.
  return pages == MAP_FAILED ? nullptr : pages;
}

void FreePages(void* pages, size_t bytes) {
  if (pages != nullptr) munmap(pages, bytes);
}
