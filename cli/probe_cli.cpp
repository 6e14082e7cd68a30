/*
 * Runs kestrum-cli's quick probe of one device and its restore of journals left by cut-off probes.
 * Each run ends in a printed verdict, a JSON result where --json asks, a report verdict where
 * --report-to asks, and an exit status. RunProbeCli prepares the device first. A refusal or an
 * open error is concluded at once; otherwise the probe runs on an async worker while the main
 * thread polls for a stop every 100 ms and draws progress once a second. Conclude turns an outcome
 * into its exit status through kProbeExitStatuses. RunRestoreCli restores each pending journal in
 * turn and returns the worst status.
 */
#include "cli/probe_cli.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "cli/human_output.h"
#include "cli/json_result.h"
#include "cli/outcome.h"
#include "cli/result_file.h"
#include "cli/several_media.h"
#include "cli/stop_signals.h"
#include "engine/probe.h"
#include "engine/probe_journal.h"
#include "platform/text.h"
#include "results/probe_report.h"
#include "results/probe_text.h"
#include "target/journal_restore.h"
#include "target/probe_device.h"

namespace {

// Entries are indexed by the outcome's numeric value in ProbeJson, so entry i must name outcome i.
// The assertion below is there to hold that order.
struct ProbeOutcomeEntry {
  ProbeOutcome kind;
  const char* name;  // docs/cli.md lists them
};
constexpr ProbeOutcomeEntry kProbeOutcomes[] = {
    {ProbeOutcome::kFakeFound, "fakeFound"}, {ProbeOutcome::kNoEvidence, "noEvidence"},
    {ProbeOutcome::kError, "error"},         {ProbeOutcome::kRefused, "refused"},
    {ProbeOutcome::kStopped, "stopped"},
};
static_assert(EveryKindInOrder(kProbeOutcomes, ProbeOutcome::kStopped));
// Pins the probe's statuses, in outcome order, to the named ones: fake found 1, no evidence 0,
// error 2, refused 3, stopped 130.
static_assert(kProbeExitStatuses[0] == kExitDamaged && kProbeExitStatuses[1] == kExitNoError &&
              kProbeExitStatuses[2] == kExitError && kProbeExitStatuses[3] == kExitRefused &&
              kProbeExitStatuses[4] == kExitStopped);

// Indexed by failedStep's numeric value in RunProbeCli, so entry i names step i.
constexpr const char* kStepNames[] = {"none", "journal", "readDevice", "writeDevice",
                                      "syncDevice", "memory"};

// How soon a stop signal reaches the probe, which honours it within a transfer.
constexpr std::chrono::milliseconds kStopPoll{100};

std::string Number(uint64_t value) { return std::to_string(value); }

// Builds the JSON text by hand. Each absent size becomes null, and so does an empty journal path.
std::string ProbeJson(const std::string& device, const ProbeResult& r, const std::wstring& text,
                      const char* errorKind) {
  const ProbeFigures& f = r.figures;
  char seconds[32];
  // Three decimals: 12.3456 seconds is written as 12.346.
  std::snprintf(seconds, sizeof seconds, "%.3f", f.seconds);
  const std::wstring wideDevice = WideFromUtf8(device);
  std::string error = "null";
  // Without an error kind the field is null. A system code of 0 is written as null.
  if (errorKind) {
    error = std::string("{\"kind\": \"") + errorKind + "\", \"systemCode\": " +
            (r.systemCode ? Number(r.systemCode) : "null") + "}";
  }
  return "{\n  \"outcome\": \"" +
         std::string(kProbeOutcomes[static_cast<size_t>(r.outcome)].name) +
         "\",\n  \"device\": " + Quoted(wideDevice.c_str()) +
         ",\n  \"probe\": {\"deviceBytes\": " + Number(f.deviceBytes) +
         ", \"realSizeBytes\": " + (f.realSizeBytes ? Number(*f.realSizeBytes) : "null") +
         ", \"wrapBytes\": " + (f.wrapBytes ? Number(*f.wrapBytes) : "null") +
         ", \"lossAtBytes\": " + (f.lossAtBytes ? Number(*f.lossAtBytes) : "null") +
         ", \"regions\": " + Number(f.regions) + ", \"bytesWritten\": " + Number(f.bytesWritten) +
         ", \"bytesRead\": " + Number(f.bytesRead) + ", \"seconds\": " + seconds +
         ", \"restored\": " + (f.restored ? "true" : "false") +
         "},\n  \"journal\": " + (r.journalPath.empty() ? "null" : Quoted(WideFromUtf8(r.journalPath).c_str())) +
         ",\n  \"text\": " + Quoted(text.c_str()) + ",\n  \"error\": " + error + "\n}\n";
}

// The report to the desktop program that started this one, where it asked for one.
std::optional<ProbeReport> ReportOf(const CliOptions& options) {
  if (!options.reportPrefix) return std::nullopt;
  // Each call builds its own report from the prefix, so Conclude and ProbeWithLiveLine each work
  // with a separate instance.
  return ProbeReport(*options.reportPrefix);
}

// Progress for the desktop program. One that cannot be written leaves its view a second older;
// the end comes through the exit status all the same.
void Report(const std::optional<ProbeReport>& report, const ProbeJobView& view) {
  if (report) (void)report->WriteProgress(view);
}

// Runs the probe on a thread of its own, redrawing the live line once a second; Ctrl-C, SIGTERM
// (caught since the program's start, stop_signals.h) and a stop the report asks for stop it.
ProbeResult ProbeWithLiveLine(BlockDevice& device, const DeviceIdentity& identity,
                              HumanOutput& output, const std::optional<ProbeReport>& report) {
  // The worker captures the monitor, device and identity by reference. This is sound only because
  // probe.get() below waits for the worker before they go out of scope.
  ProbeMonitor monitor;
  const auto start = std::chrono::steady_clock::now();
  std::future<ProbeResult> probe = std::async(std::launch::async, [&] {
    return RunProbe(device, identity, ProbeJournalDirectory(), monitor);
  });
  auto lastLine = start;
  auto lastDrawn = start;
  while (probe.wait_for(kStopPoll) != std::future_status::ready) {
    // Checked every 100 ms even when nothing is drawn. A lasting stop signal requests the stop
    // again on each poll.
    if (StopSignalled() || (report && report->StopAsked())) monitor.RequestStop();
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn < std::chrono::seconds(1)) continue;
    lastDrawn = now;
    ProbeProgress progress = monitor.Copy();
    // The elapsed time is replaced with the wall time since this function started.
    progress.figures.seconds = std::chrono::duration<double>(now - start).count();
    Report(report, ProbingView(progress));
    if (output.terminal()) {
      output.Redraw(ProbeLiveLine(progress));
    } else if (now - lastLine >= std::chrono::seconds(10)) {
      output.Print(ProbeLiveLine(progress) + L"\n");
      lastLine = now;
    }
  }
  const ProbeResult result = probe.get();
  // Ends the live line so that the verdict starts on a line of its own.
  output.EndLine();
  return result;
}

// Where the report's verdict cannot be written the desktop program says it has none.
void ReportVerdict(const std::optional<ProbeReport>& report, const std::wstring& text) {
  if (report) (void)report->WriteVerdict(text);
}

// The report's verdict is written before the JSON result, whether or not --json is given.
int Conclude(const CliOptions& options, const std::string& device, const ProbeResult& result,
             const std::wstring& text, const char* errorKind) {
  const int status = kProbeExitStatuses[static_cast<size_t>(result.outcome)];
  ReportVerdict(ReportOf(options), text);
  if (!options.jsonPath) return status;
  const bool written = WriteResultFile("JSON result", *options.jsonPath,
                                       ProbeJson(device, result, text, errorKind));
  // A failed JSON write turns only a clean 0 into 2. A found fake with an unwritable file still
  // returns 1.
  return written || status != kExitNoError ? status : kExitError;
}

}  // namespace

int RunProbeCli(const CliOptions& options) {
  const std::string& path = *options.probeDevice;
  const std::wstring name = WideFromUtf8(path);
  HumanOutput output(options.jsonPath && *options.jsonPath == "-");
  BlockDevice device;
  const ProbeDeviceDecision decision = PrepareProbeDevice(path, &device);
  // Either a refusal or a nonzero system code stops the run before probing. A refusal outranks the
  // code when the outcome is chosen.
  if (decision.refusal != ProbeRefusal::kNone || decision.systemCode != 0) {
    ProbeResult result;
    const bool refused = decision.refusal != ProbeRefusal::kNone;
    result.outcome = refused ? ProbeOutcome::kRefused : ProbeOutcome::kError;
    result.systemCode = decision.systemCode;
    result.figures.restored = true;  // nothing was touched
    std::fputs((LinesOf(decision.text) + "\n").c_str(), stderr);
    // The error kind is the refusal's name, or "openDevice" when the device could not be prepared.
    return Conclude(options, path, result, decision.text + L"\r\n",
                    refused ? ProbeRefusalName(decision.refusal) : "openDevice");
  }
  const ProbeResult result = ProbeWithLiveLine(device, decision.identity, output, ReportOf(options));
  const std::wstring text = ProbeVerdictText(name, result);
  output.Print(text);
  // Only an error outcome carries a kind, taken from the step that failed.
  return Conclude(options, path, result, text,
                  result.outcome == ProbeOutcome::kError
                      ? kStepNames[static_cast<size_t>(result.failedStep)]
                      : nullptr);
}

int RunRestoreCli(const CliOptions& options) {
  HumanOutput output(false);
  const std::optional<ProbeReport> report = ReportOf(options);
  // Starting from 0 means no pending journals gives 0.
  std::vector<int> statuses = {kExitNoError};
  const std::vector<std::string> journals = FindPendingJournals();
  std::wstring lines;
  for (size_t i = 0; i < journals.size(); ++i) {
    const std::string& journalPath = journals[i];
    // Progress is reported as i of n before each journal, with i counting from 0.
    Report(report, RestoringView(static_cast<unsigned>(i), static_cast<unsigned>(journals.size())));
    const JournalRestore restore =
        RestoreJournal(journalPath, [](const std::string& path, BlockDevice* device) {
          return PrepareProbeDevice(path, device);
        });
    const std::wstring line = RestoreLine(journalPath, restore);
    lines += line;
    output.Print(line);
    switch (restore.end) {
      case RestoreEnd::kRestored:
        break;
      case RestoreEnd::kNotMatching:
        statuses.push_back(kExitRefused);
        break;
      case RestoreEnd::kDeviceMissing:
      case RestoreEnd::kFailed:
        // A missing or failed device counts as refused (3) when the restore refused it, and as an
        // error (2) otherwise.
        statuses.push_back(restore.refused ? kExitRefused : kExitError);
        break;
    }
  }
  ReportVerdict(report, lines);
  // WorstExitStatus ranks 2 above 3, so statuses {0, 3, 2} give 2.
  return WorstExitStatus(statuses);
}
