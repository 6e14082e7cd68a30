#include <windows.h>

#include "platform/thread_priority.h"

void RaiseCurrentThreadPriority() {
  // Within the process's priority class; without the right to it nothing changes.
  (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}
