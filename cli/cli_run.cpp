#include "cli/cli_run.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/error_kinds.h"
#include "cli/human_output.h"
#include "cli/json_result.h"
#include "cli/live_line.h"
#include "cli/options.h"
#include "cli/outcome.h"
#include "cli/probe_cli.h"
#include "cli/result_file.h"
#include "cli/several_media.h"
#include "cli/stop_signals.h"
#include "engine/probe_journal.h"
#include "engine/run_driver.h"
#include "engine/session.h"
#include "platform/console.h"
#include "platform/path.h"
#include "platform/text.h"
#include "results/chart_svg.h"
#include "results/completion.h"
#include "results/probe_text.h"
#include "results/progress_report.h"
#include "results/run_chart.h"
#include "results/run_controller.h"
#include "target/kst_files.h"
#include "target/start_run.h"
#include "target/target_status.h"

namespace {

using std::chrono::seconds;

constexpr TextPair kAwakeUnknownNote = {L"注意: 无法阻止系统在测试期间休眠, 测试仍将继续\n",
                                        L"注意: 無法阻止系統在測試期間休眠, 測試仍將繼續\n"};

// Runs the test that DecideStart stored, showing it once a second (as marked lines with
// `progressLines`), and returns its end. A stop signal asks the worker to stop while it runs.
RunEnd RunWithLiveProgress(HumanOutput& output, bool progressLines) {
  RunController run;
  EndOfRunSignal ended;
  if (run.Start(&ended)) {
    if (StopSignalled()) RequestStop();  // a signal before the run was prepared
    if (!run.KeepsAwake()) output.Print(PickText(kAwakeUnknownNote));
    LiveProgress live(output, progressLines);
    while (!ended.WaitFor(seconds(1))) live.Show(run.View());
  }
  output.EndLine();
  return run.Finish();
}

// Writes the JSON result and the chart where --json and --map ask for them (a refused start has
// no chart). Returns the exit status, which a result that cannot be written turns from success
// into an error.
int Conclude(const CliOptions& options, const RunResult& result) {
  const int status = ExitStatus(result.outcome);
  bool written = true;
  if (options.jsonPath) {
    written = WriteResultFile("JSON result", *options.jsonPath, ResultJson(result)) && written;
  }
  if (options.mapPath && result.outcome != Outcome::kRefused) {
    const Chart chart = DrawRunChart(result.map, result.sizeMB, result.progress.perfFrequency);
    written = WriteResultFile("map", *options.mapPath, ChartSvg(chart)) && written;
  }
  return written || status != kExitNoError ? status : kExitError;
}

// Says on standard error that probes were cut off before their data was put back, so that it
// is heard of whatever this run is for; --restore puts it back.
void NotePendingJournals() {
  const std::vector<std::string> journals = FindPendingJournals();
  if (journals.empty()) return;
  const std::wstring note =
      PendingJournalsNote(journals.size(), WideFromUtf8(ProbeJournalDirectory()));
  std::fputs(LinesOf(note).c_str(), stderr);
}

}  // namespace

int RunCli(int argc, const char* const argv[]) {
  CatchStopSignals();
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
  // A run on one of several media leaves the note to the kestrum-cli that started it.
  if (!options.restore && !options.progressLines) NotePendingJournals();
  if (options.probeDevice) return RunProbeCli(options);
  if (options.restore) return RunRestoreCli(options);
  TestSession.writeOnAfterLoss = options.writeAll;
  if (options.directories.size() > 1) return RunSeveralMedia(options);
  const std::wstring target = WideFromUtf8(options.directories[0]);
  SetTargetPath(target.c_str());
  HumanOutput output(options.jsonPath && *options.jsonPath == "-");

  const TargetStatus status = JudgeTarget();
  const StartDecision start = DecideStart(
      {!options.verifyOnly, options.sizeMB, options.endless, options.continueWrite}, &status);
  if (start.refusal != StartRefusal::kNone) {
    std::fputs((LinesOf(start.refusalText) + "\n").c_str(), stderr);
    if (start.continueQuestion) {
      std::fputs(
          "kestrum-cli: these test files may be continued: --continue writes on after them\n",
          stderr);
    }
    const TestProgress p = CopyProgress();
    return Conclude(options, {DecideOutcome(false, p, start.MediumLost()), target,
                              TestSession.sizeMB, p, start.refusalText.c_str(), nullptr,
                              ErrorFacts{RefusalKindName(start.refusal, status.state)}});
  }

  output.Print(ContinuedWriteLine());
  for (const std::wstring& note : start.notes) output.Print(note + L"\n");  // the run goes on
  const RunEnd end = RunWithLiveProgress(output, options.progressLines);
  output.Print(end.finalText);
  std::optional<ErrorFacts> facts;
  if (end.error) {
    facts = {ErrorKindName(end.error->kind), end.error->fileNumber, end.error->offset,
             end.error->systemCode};
  }
  return Conclude(options, {end.outcome, target, TestSession.sizeMB, end.progress,
                            end.errorText ? end.errorText->c_str() : nullptr,
                            end.warningText ? end.warningText->c_str() : nullptr, facts, end.map,
                            TestSession.continueFromMB, end.testFilesEndEarly});
}
