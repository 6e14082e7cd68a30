#include "cli/cli_run.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "cli/error_kinds.h"
#include "cli/json_result.h"
#include "cli/live_line.h"
#include "cli/options.h"
#include "cli/outcome.h"
#include "engine/run_driver.h"
#include "engine/session.h"
#include "platform/console.h"
#include "platform/path.h"
#include "platform/text.h"
#include "results/completion.h"
#include "results/run_controller.h"
#include "target/kst_files.h"
#include "target/start_run.h"
#include "target/target_status.h"

namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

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

// Shows a run while it goes on: the live line, redrawn in place on a terminal and printed every
// ten seconds elsewhere, and the line of a loss found while writing as soon as it is found.
class LiveProgress {
 public:
  explicit LiveProgress(HumanOutput& output) : output_(output) {}

  void Show(const ProgressView& view) {
    // The loss is told as it is found: with --write-all the run may go on for hours.
    if (!view.lossLine.empty() && !lossShown_) {
      output_.EndLine();
      output_.Print(view.lossLine);
      lossShown_ = true;
    }
    if (output_.terminal()) {
      output_.Redraw(LiveLine(view));
    } else if (steady_clock::now() - lastLine_ >= seconds(10)) {
      output_.Print(LiveLine(view) + L"\n");
      lastLine_ = steady_clock::now();
    }
  }

 private:
  HumanOutput& output_;
  steady_clock::time_point lastLine_ = steady_clock::now();
  bool lossShown_ = false;
};

// Runs the test that DecideStart stored, showing it once a second, and returns its end. Ctrl-C
// and SIGTERM ask the worker to stop while it runs.
RunEnd RunWithLiveProgress(HumanOutput& output) {
  RunController run;
  EndOfRunSignal ended;
  if (run.Start(&ended)) {
    HandleStopSignals(RequestStop);
    LiveProgress live(output);
    while (!ended.WaitFor(seconds(1))) live.Show(run.View());
    RestoreStopSignals();
  }
  output.EndLine();
  return run.Finish();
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

// Writes the JSON result where --json asks for it. Returns the exit status, which a result that
// cannot be written turns from success into an error.
int Conclude(const CliOptions& options, const RunResult& result) {
  const int status = ExitStatus(result.outcome);
  if (!options.jsonPath || WriteJson(*options.jsonPath, ResultJson(result))) return status;
  std::fprintf(stderr, "kestrum-cli: cannot write the JSON result to '%s'\n",
               options.jsonPath->c_str());
  return status == kExitNoError ? kExitError : status;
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

  const TargetStatus status = JudgeTarget();
  const StartDecision start =
      DecideStart({!options.verifyOnly, options.sizeMB, options.endless}, &status);
  if (start.refusal != StartRefusal::kNone) {
    std::fputs((Utf8FromWide(start.refusalText.c_str()) + "\n").c_str(), stderr);
    const TestProgress p = CopyProgress();
    return Conclude(options, {DecideOutcome(false, p, false), target, TestSession.sizeMB, p,
                              start.refusalText.c_str(), nullptr,
                              ErrorFacts{RefusalKindName(start.refusal, status.state)}});
  }

  for (const std::wstring& note : start.notes) output.Print(note + L"\n");  // the run goes on
  const RunEnd end = RunWithLiveProgress(output);
  output.Print(end.finalText);
  std::optional<ErrorFacts> facts;
  if (end.error) {
    facts = {ErrorKindName(end.error->kind), end.error->fileNumber, end.error->offset,
             end.error->systemCode};
  }
  return Conclude(options, {end.outcome, target, TestSession.sizeMB, end.progress,
                            end.errorText ? end.errorText->c_str() : nullptr,
                            end.warningText ? end.warningText->c_str() : nullptr, facts});
}
