/*
 * Page memory on Windows: committed read-write pages from VirtualAlloc unless a test refuses the
 * size, released whole.
 */
#include <windows.h>

#include "platform/page_memory.h"
#include "platform/page_memory_limit.h"

void* AllocatePages(size_t bytes) {
  if (AllocationRefusedForTesting(bytes)) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void FreePages(void* pages, size_t) {
  if (pages != nullptr) VirtualFree(pages, 0, MEM_RELEASE);
}
