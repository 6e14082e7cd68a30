#include <windows.h>

#include "platform/clock.h"

// Both calls cannot fail on Windows XP and later.
int64_t PerfCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int64_t PerfFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}
