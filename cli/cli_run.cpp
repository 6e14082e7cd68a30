#include "cli/cli_run.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "cli/json_result.h"
#include "cli/live_line.h"
#include "cli/options.h"
#include "cli/outcome.h"
#include "engine/engine_error.h"
#include "engine/run_driver.h"
#include "engine/session.h"
#include "platform/console.h"
#include "platform/memory_dialog.h"
#include "platform/path.h"
#include "platform/text.h"
#include "resources/resource_ids.h"
#include "results/completion.h"
#include "results/progress_report.h"
#include "target/kst_files.h"
#include "target/prepare_run.h"
#include "target/start_run.h"
#include "target/target_status.h"

namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

constexpr TextPair kStoppedText = {L"测试已停止, 结果不完整\r\n", L"測試已停止, 結果不完整\r\n"};
constexpr TextPair kNoWorkerText = {L"无法启动测试线程\r\n", L"無法啟動測試線程\r\n"};

void OnStopSignal() { TestSession.progress.stopRequested = true; }

// The worker's notification, waited for by the main thread.
class Notification : public NotifyTarget {
 public:
  void Post(unsigned) override {
    std::lock_guard<std::mutex> guard(mutex_);
    arrived_ = true;
    changed_.notify_all();
  }
  // True once the notification has arrived; waits at most `timeout` for it.
  bool WaitFor(steady_clock::duration timeout) {
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_for(guard, timeout, [this] { return arrived_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
};

// Where the texts for the user go, as UTF-8 with LF line ends: standard output, or standard
// error when the JSON result takes standard output.
class HumanOutput {
 public:
  explicit HumanOutput(bool toStandardError)
      : stream_(toStandardError ? stderr : stdout),
        terminal_(IsTerminal(toStandardError ? OutputStream::kStandardError
                                             : OutputStream::kStandardOutput)) {}

  bool terminal() const { return terminal_; }

  void Print(const std::wstring& text) {
    std::wstring lines;
    for (wchar_t c : text) {
      if (c != L'\r') lines += c;
    }
    Write(Utf8FromWide(lines.c_str()));
  }
  // Redraws the live line in place on a terminal.
  void Redraw(const std::wstring& line) {
    Write("\r" + Utf8FromWide(line.c_str()) + "\x1b[K");
    lineOpen_ = true;
  }
  // Ends a live line that is still open.
  void EndLine() {
    if (lineOpen_) Write("\n");
    lineOpen_ = false;
  }

 private:
  void Write(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    std::fflush(stream_);
  }

  std::FILE* stream_;
  bool terminal_;
  bool lineOpen_ = false;
};

class CliRun : public StartTestHost {
 public:
  explicit CliRun(HumanOutput& output) : output_(output) {}

  void ShowMessage(const wchar_t* text, MessageKind kind) override {
    // StartTest hands a refusal back, and RunCli prints it with the other reasons not to start.
    if (kind == MessageKind::kNote) output_.Print(std::wstring(text) + L"\n");  // the run goes on
  }

  void RunProgressDialog() override;

 private:
  void ShowProgress(ProgressDialogState& state, MemoryDialog& dialog,
                    steady_clock::time_point& lastLine);

  HumanOutput& output_;
  bool lossShown_ = false;  // the line of a loss found while writing is printed
};

void CliRun::ShowProgress(ProgressDialogState& state, MemoryDialog& dialog,
                          steady_clock::time_point& lastLine) {
  UpdateProgress(state, nullptr);
  // The loss is told as it is found: with --write-all the run may go on for hours.
  const TestProgress p = CopyProgress();
  if (p.lossFound && !lossShown_) {
    wchar_t lossLine[kLossLineChars];
    FormatLossLine(lossLine, p);
    output_.EndLine();
    output_.Print(lossLine);
    lossShown_ = true;
  }
  if (output_.terminal()) {
    output_.Redraw(LiveLine(dialog));
  } else if (steady_clock::now() - lastLine >= seconds(10)) {
    output_.Print(LiveLine(dialog) + L"\n");
    lastLine = steady_clock::now();
  }
}

void CliRun::RunProgressDialog() {
  MemoryDialog dialog;
  ProgressDialogState state(dialog);
  PrepareRun();
  Notification notification;
  TestWorker worker;
  HandleStopSignals(OnStopSignal);
  if (worker.Start(&notification)) {
    steady_clock::time_point lastLine = steady_clock::now();
    while (!notification.WaitFor(seconds(1))) ShowProgress(state, dialog, lastLine);
    worker.Join();
  } else {
    SetErrorText({RunErrorKind::kNoWorker}, PickText(kNoWorkerText));
  }
  RestoreStopSignals();
  output_.EndLine();

  OnTestNotify(state);
  const TestProgress p = CopyProgress();
  // A stopped run has no result, unless it had found damage by then.
  if (!p.stopRequested || p.DamageFound()) output_.Print(dialog.GetText(IDC_RESULT_TEXT));
  if (p.stopRequested) output_.Print(PickText(kStoppedText));
}

Outcome RunOutcome(const StartOutcome& start, const TestProgress& p) {
  if (start.result != StartResult::kRan) return Outcome::kRefused;
  if (p.DamageFound()) return Outcome::kDamaged;
  if (TestSession.errorText.Get() != nullptr) return Outcome::kError;
  if (p.stopRequested) return Outcome::kStopped;
  if (p.verifyStarted && !p.readsFromMedium) return Outcome::kUnproven;
  return Outcome::kCompleted;
}

bool WriteJson(const std::string& path, const std::string& json) {
  if (path == "-") {
    std::fputs(json.c_str(), stdout);
    return std::fflush(stdout) == 0;
  }
  std::ofstream file(FileSystemPath(WideFromUtf8(path).c_str()),
                     std::ios::binary | std::ios::trunc);
  file << json;
  file.close();
  return !file.fail();
}

}  // namespace

int RunCli(int argc, const char* const argv[]) {
  PrepareOutputStreams();
  CliOptions options;
  std::string error;
  if (!ParseOptions(argc - 1, argv + 1, &options, &error)) {
    std::fprintf(stderr, "kestrum-cli: %s\n", error.c_str());
    return kExitRefused;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitNoError;
  }
  if (options.version) {
    std::fputs(kVersionText, stdout);
    return kExitNoError;
  }

  Language = options.language;
  TestSession.writeOnAfterLoss = options.writeAll;
  const std::wstring target = WideFromUtf8(options.directory);
  SetTargetPath(target.c_str());
  HumanOutput output(options.jsonPath && *options.jsonPath == "-");
  CliRun run(output);

  // The main dialog as the options set it.
  MemoryDialog mainDialog;
  mainDialog.controls[IDC_ALL_SPACE].checked = !options.sizeMB;
  mainDialog.controls[IDC_ONLY_SIZE].checked = options.sizeMB.has_value();
  mainDialog.controls[IDC_SIZE_MB].text =
      options.sizeMB ? std::to_wstring(*options.sizeMB) : std::wstring();
  mainDialog.controls[IDC_ENDLESS].checked = options.endless;

  const OfferedStarts offered = RefreshTargetStatus(mainDialog);
  const StartOutcome start = StartTest(mainDialog, run, !options.verifyOnly, offered);
  const bool ran = start.result == StartResult::kRan;
  if (!ran) std::fputs((Utf8FromWide(start.reason.c_str()) + "\n").c_str(), stderr);

  const TestProgress p = CopyProgress();
  const Outcome outcome = RunOutcome(start, p);
  if (options.jsonPath) {
    const FixedText<kWarningChars> warning = CopyWarningText();
    const RunResult result{outcome,
                           target,
                           TestSession.sizeMB,
                           p,
                           ran ? TestSession.errorText.Get() : start.reason.c_str(),
                           ran ? warning.Get() : nullptr};
    if (!WriteJson(*options.jsonPath, ResultJson(result))) {
      std::fprintf(stderr, "kestrum-cli: cannot write the JSON result to '%s'\n",
                   options.jsonPath->c_str());
      if (ExitStatus(outcome) == kExitNoError) return kExitError;
    }
  }
  return ExitStatus(outcome);
}
