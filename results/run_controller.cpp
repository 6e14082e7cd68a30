/*
 * Drives one test run: Start prepares the session and starts the worker, View renders a copy of
 * the progress, and Finish joins the worker and returns the end. EndOfRunSignal lets a thread
 * wait, with a timeout, for the end to be posted.
 */
#include "results/run_controller.h"

#include "engine/engine_error.h"
#include "target/prepare_run.h"

namespace {

constexpr TextPair kNoWorkerText = {L"无法启动测试线程\r\n", L"無法啟動測試線程\r\n"};

}  // namespace

bool RunController::Start(NotifyTarget* window) {
  PrepareRun();
  awake_.emplace();
  if (worker_.Start(window)) return true;
  // Without a worker no notification comes: the run ends here, on an error.
  awake_.reset();
  SetErrorText({RunErrorKind::kNoWorker}, PickText(kNoWorkerText));
  return false;
}

ProgressView RunController::View() const { return ViewProgress(CopyProgress(), nullptr); }

RunEnd RunController::Finish() {
  worker_.Join();
  awake_.reset();
  return EndOfRun();
}

void EndOfRunSignal::Post(unsigned) {
  std::lock_guard<std::mutex> guard(mutex_);
  posted_ = true;
  arrived_.notify_all();
}

bool EndOfRunSignal::WaitFor(std::chrono::steady_clock::duration timeout) {
  std::unique_lock<std::mutex> guard(mutex_);
  // The predicate also returns true when Post came before the wait; false means the timeout
  // passed.
  return arrived_.wait_for(guard, timeout, [this] { return posted_; });
}
