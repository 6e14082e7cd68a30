// The execution state of the thread that holds it: the system neither sleeps nor counts the
// computer idle while the flag stands.
#include <windows.h>

#include "platform/sleep_inhibitor.h"

SleepInhibitor::SleepInhibitor() {
  held_ = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
}

SleepInhibitor::~SleepInhibitor() {
  if (held_) SetThreadExecutionState(ES_CONTINUOUS);
}
