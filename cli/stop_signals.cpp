#include "cli/stop_signals.h"

#include <atomic>

#include "engine/run_driver.h"
#include "platform/console.h"

namespace {

// Kept apart from the worker's flag, which preparing a run clears.
std::atomic<bool> stopSignalled{false};
std::atomic<bool> stopToPassOn{false};

void OnStopSignal(bool fromTerminal) {
  if (!fromTerminal) stopToPassOn = true;
  stopSignalled = true;
  RequestStop();
}

}  // namespace

void CatchStopSignals() { HandleStopSignals(OnStopSignal); }

bool StopSignalled() { return stopSignalled; }

bool StopToPassOn() { return stopToPassOn; }
