/*
 * Puts the shared TestSession and every testing hook back to their defaults, runs a whole run on
 * the worker thread and collects what it reported, runs single passes on the calling thread by
 * catching WorkerExit, and formats texts as the engine does. RunWithWorker and RunPass both work
 * on the one TestSession, so a test resets it before and after, as ResetSession does.
 */
#include "tests/support/session_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>

#include "engine/engine_error.h"
#include "engine/run_driver.h"
#include "engine/run_size.h"
#include "engine/sample_check.h"
#include "engine/write_size.h"
#include "platform/error_text.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/transfer_queue.h"
#include "platform/removable_media.h"
#include "platform/volume.h"
#include "target/kst_files.h"
#include "target/prepare_run.h"
#include "tests/support/notify_recorder.h"

void ResetSession(const std::wstring& target) {
  SetVolumeSpaceQueryForTesting({});
  SetRemovableDeviceQueryForTesting({});
  File::ForceCachedIoForTesting(false);
  TransferQueue::SetModeForTesting(TransferQueue::TestMode::kAsBuilt);
  SetSampleHookForTesting({});
  WriteSize::ForceForTesting(0);
  Language = 0;
  // An empty target becomes a null pointer, which leaves no target chosen.
  SetTargetPath(target.empty() ? nullptr : target.c_str());
  TestSession.sizeMB = 0;
  TestSession.useAllSpace = false;
  TestSession.fileName[0] = L'\0';
  TestSession.errorText.Clear();
  TestSession.runError.reset();
  TestSession.mediumFault.reset();
  SetWarningText(nullptr);
  TestSession.doWrite = TestSession.doVerify = TestSession.endless = false;
  TestSession.writeOnAfterLoss = false;
  TestSession.continueFromMB = 0;
  TestSession.testFilesEndEarly = false;
  TestSession.progress = TestProgress();
  TestSession.aliasMap.Clear();
}

// The options reach TestSession first and PrepareRun comes before the worker starts, in the order
// the start of a real test uses.
RunOutcome RunWithWorker(const RunOptions& options, const std::function<void()>& whileRunning) {
  SetTestSize(options.sizeMB);
  TestSession.doWrite = options.doWrite;
  TestSession.doVerify = options.doVerify;
  TestSession.endless = options.endless;
  TestSession.continueFromMB = options.continueFromMB;
  PrepareRun();

  NotifyRecorder recorder;
  TestWorker worker;
  // Value-initialised, so the early return when the worker fails to start carries exit code 0, no
  // messages and size 0 beside the recorded failure.
  RunOutcome outcome{};
  if (!worker.Start(&recorder)) {
    ADD_FAILURE() << "the worker thread did not start";
    return outcome;
  }
  // Runs before the wait, so it can act while the worker is still busy, for instance to request a
  // stop.
  if (whileRunning) whileRunning();
  EXPECT_TRUE(recorder.WaitForMessage()) << "no notification from the worker";
  // The results are read only after Join, once the worker thread has ended and writes no more to
  // the session.
  worker.Join();

  outcome.exitCode = worker.ExitCode();
  outcome.messages = recorder.Messages();
  outcome.progress = CopyProgress();
  if (const wchar_t* text = TestSession.errorText.Get()) outcome.errorText = text;
  outcome.error = TestSession.runError;
  outcome.sizeMB = TestSession.sizeMB;
  return outcome;
}

// A pass that ends in error throws WorkerExit; its text is copied out before the exception is
// gone, and any other exception passes through to the caller.
std::optional<std::wstring> RunPass(void (*pass)(), std::optional<RunError>* error) {
  try {
    pass();
  } catch (const WorkerExit& exit) {
    if (error != nullptr) *error = exit.error;
    return std::wstring(exit.text.Get());
  }
  return std::nullopt;
}

void PrintTo(const RunError& error, std::ostream* out) {
  *out << "{kind " << static_cast<int>(error.kind) << ", file " << error.fileNumber << ", offset "
       << (error.offset ? std::to_string(*error.offset) : "none") << ", code "
       << (error.systemCode ? std::to_string(*error.systemCode) : "none") << "}";
}

std::wstring Format(const wchar_t* format, ...) {
  // The buffer has the engine's own kMessageChars, so a long text is cut just where the engine
  // would cut its message.
  wchar_t text[kMessageChars];
  va_list args;
  va_start(args, format);
  FormatTextV(text, kMessageChars, format, args);
  va_end(args);
  return text;
}

std::wstring SystemText(unsigned code) {
  wchar_t text[kMessageChars];
  SystemErrorText(code, text, kMessageChars);
  return text;
}
