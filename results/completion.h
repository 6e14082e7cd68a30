// The end of a run, the same for both front ends: its outcome, decided in one place, and the
// text that ends it: the completion message (saying so plainly where the medium may not have
// answered the reads) or the report, then the speeds of the passes that began and the version
// line. User-interface thread, after the worker's notification.
#pragma once

#include <optional>
#include <string>

#include "engine/run_error.h"
#include "engine/session.h"
#include "results/progress_report.h"

enum class Outcome {
  kCompleted,  // no error found, every read answered by the medium
  kUnproven,   // no error found, but memory rather than the medium may have answered the reads
  kDamaged,    // damaged sectors found, or data lost while writing
  kError,      // ended by an error
  kStopped,    // stopped by the user
  kRefused,    // never started
};

// How a run ended. Damage found outweighs an error and a stop, and an error a stop; a clean run
// whose reads a cache beyond reach may have answered is unproven. `started`: false for a start
// that was refused, or with `endedByError`, that could not be made (its medium went away).
Outcome DecideOutcome(bool started, const TestProgress& progress, bool endedByError);

// One line that tells the outcome, for a notification of the end of a run.
const wchar_t* OutcomeSummary(Outcome outcome);

// The progress bar's error state and the highlighted result box show a problem.
constexpr bool ShowsProblem(Outcome outcome) {
  return outcome == Outcome::kDamaged || outcome == Outcome::kError;
}

struct RunEnd {
  Outcome outcome;
  TestProgress progress;  // as the run left it
  // The error that ended it, or else the failure of the medium it went on past; none for neither.
  std::optional<std::wstring> errorText;
  std::optional<RunError> error;            // its facts
  std::optional<std::wstring> warningText;  // the partial-capacity warning
  ProgressView view;                        // the final amounts, times, speeds and position
  RunMap map;                               // the run by position, as it left it
  // A verify-only run's test files end inside their last one (TestSession.testFilesEndEarly):
  // the final text says how much was checked, so as never to suggest the medium's end.
  bool testFilesEndEarly;
  // The text that ends the run, as the result box shows it and kestrum-cli prints it. A stopped
  // run has only the line that says so, with how much it checked, or behind the report if it had
  // found damage (the progress dialog closes without showing it).
  std::wstring finalText;
};

// The end of the run that TestSession holds. REQUIRES: the worker has notified, or none started.
RunEnd EndOfRun();
