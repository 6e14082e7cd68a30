#include "engine/run_driver.h"

#include <new>
#include <system_error>

#include "engine/engine_error.h"
#include "engine/medium_gone.h"
#include "engine/run_size.h"
#include "engine/session.h"
#include "engine/verify_pass.h"
#include "engine/write_pass.h"
#include "platform/thread_priority.h"

namespace {

constexpr TextPair kSpaceUnknownText = {L"无法查询目标路径的可用空间\r\n媒介可能已被移除\r\n",
                                        L"無法查詢目標路徑的可用空間\r\n媒介可能已被移除\r\n"};

void RunPasses() {
  if (TestSession.ioBuffer == nullptr) {
    PostEngineError({RunErrorKind::kOutOfMemory}, PickText(kOutOfMemoryText));
  }
  // A free-space query that failed while the run was prepared leaves no size to test: above all
  // where the medium went away.
  if (TestSession.sizeMB > kLargestSizeMB) {
    EndRunIfMediumGone(kNoSystemCode);
    PostEngineError({RunErrorKind::kSpaceUnknown}, PickText(kSpaceUnknownText));
  }

  const TestProgress& progress = TestSession.progress;
  if (TestSession.doWrite) WritePass();
  if (!TestSession.doVerify || progress.stopRequested) return;
  do {
    VerifyPass();
  } while (!progress.stopRequested && !progress.SectorDamageFound() && TestSession.endless);
}

// A run that ended before it checked all its data claims no more than it checked. Where even the
// volume's size cannot be had for want of memory, it claims nothing.
void ClaimOnlyWhatWasChecked() {
  const TestProgress& progress = TestSession.progress;  // the worker is its only writer
  if (!CheckedLessThanItsSize(progress)) return;
  try {
    RebuildWarning(progress.verifiedMB);
  } catch (const std::bad_alloc&) {
    SetWarningText(nullptr);
  }
}

}  // namespace

unsigned RunTest(NotifyTarget* window) {
  unsigned exitCode = 0;
  try {
    RunPasses();
  } catch (const WorkerExit& exit) {
    SetErrorText(exit.error, exit.text.Get());
    exitCode = 1;
  } catch (const std::bad_alloc&) {
    SetErrorText({RunErrorKind::kOutOfMemory}, PickText(kOutOfMemoryText));  // does not allocate
    exitCode = 1;
  }
  ClaimOnlyWhatWasChecked();
  window->Post(WM_TEST_NOTIFY);
  return exitCode;
}

void RequestStop() { TestSession.progress.stopRequested = true; }

unsigned TestThreadProc(NotifyTarget* window) {
  RaiseCurrentThreadPriority();
  return RunTest(window);
}

bool TestWorker::Start(NotifyTarget* window) {
  try {
    thread_ = std::thread([this, window] { exitCode_ = TestThreadProc(window); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void TestWorker::Join() {
  if (thread_.joinable()) thread_.join();
}
