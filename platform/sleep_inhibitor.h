// Keeps the computer awake while a run goes on, so that a run of many hours is not cut short
// by the system going to sleep: on Linux an inhibitor lock of logind ("sleep:idle", mode
// "block") taken over the system bus, on Windows the thread's execution state. Held from
// construction to destruction, on the thread that constructs it. Where the system grants none
// (no logind answers, no bus at all), the run goes on without it. User-interface thread.
#pragma once

#include <cstdint>

class SleepInhibitor {
 public:
  SleepInhibitor();
  ~SleepInhibitor();
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Whether the system keeps the computer awake for it.
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  intptr_t lock_ = -1;  // POSIX: the descriptor logind watches; closing it ends the inhibition
};
