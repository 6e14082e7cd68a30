// One run as a front end sees it, the same for the progress dialog and kestrum-cli: prepares the
// run that TestSession holds, starts the worker, hands the front end the view of the run as often
// as it asks (once a second) and its end once, with the outcome decided. Keeps the computer awake
// from the start to the end (SleepInhibitor). Owns the worker and joins it before it goes away,
// so no run outlives its controller. User-interface (main) thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/run_driver.h"
#include "platform/notify.h"
#include "platform/sleep_inhibitor.h"
#include "results/completion.h"
#include "results/progress_report.h"

class RunController {
 public:
  // Prepares the run (PrepareRun) and starts the worker, which posts WM_TEST_NOTIFY to `window`
  // once when the run is over. Returns false when no worker could be started: the run has then
  // ended already, with the error that says so, and no notification will come.
  // REQUIRES: the run's parameters are stored (DecideStart); not started before.
  bool Start(NotifyTarget* window);

  // The run as of now.
  ProgressView View() const;

  // Whether the system keeps the computer awake for the run; false before Start and after Finish.
  bool KeepsAwake() const { return awake_ && awake_->Held(); }

  // The end of the run; joins the worker. REQUIRES: the notification has arrived, or Start
  // returned false.
  RunEnd Finish();

 private:
  TestWorker worker_;
  std::optional<SleepInhibitor> awake_;  // from Start to Finish
};

// The worker's notification for a front end without an event loop, waited for on its thread.
class EndOfRunSignal : public NotifyTarget {
 public:
  void Post(unsigned message) override;
  // True once the notification has arrived; waits at most `timeout` for it.
  bool WaitFor(std::chrono::steady_clock::duration timeout);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool posted_ = false;  // guarded by mutex_
};
