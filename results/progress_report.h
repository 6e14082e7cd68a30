// The state of a run as the progress dialog shows it and kestrum-cli prints it: the amount, time
// and speed of each pass that has begun, the result report once a damaged or unreadable sector
// is found (or else the medium's fault and the message that ended the run, or the line of a loss
// found while writing), and the share of the work done. Computed from one copy of the shared
// progress. User-interface thread, once a second and once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/session.h"
#include "resources/version.h"

// The notes above a report or a message: the warning, the line of a loss that a sample check of
// the write pass found, and at the end of a run that checked less than its size, the line that
// says how much it checked.
inline constexpr size_t kLossLineChars = 200;
inline constexpr size_t kCheckedLineChars = 200;
inline constexpr size_t kNotesChars = kWarningChars + kLossLineChars + kCheckedLineChars;

// Above a report or its notes: the medium's fault, then the message that ended the run.
inline constexpr size_t kHeadingChars = 2 * kMessageChars;

// The report and a message with its notes are composed into buffers that hold the longest
// heading, the longest notes and the widest report together, so nothing is ever cut.
inline constexpr size_t kReportChars = kHeadingChars + kNotesChars + 1500;

inline constexpr const wchar_t* kVersionLine = KESTRUM_NAME_AND_VERSION L"\r\n";

// One pass that has begun: the MByte done, the time (with the time left while the pass runs)
// and the speed.
struct PassView {
  std::wstring amount;
  std::wstring time;
  std::wstring speed;
};

struct ProgressView {
  std::optional<PassView> write;   // none until the write pass begins
  std::optional<PassView> verify;  // none until a verify pass begins
  int position = 0;                // the share of the run's work done, 0 to 100
  // What the result box shows now: the report, or the message with the notes, or the notes
  // once a loss was found while writing; none where the box stays as it is. The box is
  // highlighted (light red) from the first such text on.
  std::optional<std::wstring> resultText;
  std::wstring lossLine;  // the line of a loss found while writing; empty when none was

  bool Highlighted() const { return resultText.has_value(); }
};

// The view of `progress`, a copy taken under the lock; `message` (or null) is the error that
// ended the run, below the medium's fault (TestSession.mediumFault) where there is one. `ended`:
// the run is over, and its view says how much it checked where that is less than its size.
ProgressView ViewProgress(const TestProgress& progress, const wchar_t* message, bool ended = false);

// The result report of `progress` (eleven lines, and two more where sectors could not be read),
// headed by `message` and `notes` (either may be null), into `buffer` of kReportChars.
void FormatResultReport(wchar_t* buffer, const TestProgress& progress, const wchar_t* message,
                        const wchar_t* notes);

// The line saying after how many MByte written a sample check found data lost, and whether
// writing ended there, into `buffer` of kLossLineChars; empty when no loss was found.
void FormatLossLine(wchar_t* buffer, const TestProgress& progress);

// At the end of a run that checked less than its size, the line that says how much of it was
// checked, into `buffer` of kCheckedLineChars; else empty.
void FormatCheckedLine(wchar_t* buffer, const TestProgress& progress);

// The line above the texts of a continued run: the MByte of test files it keeps and writes on
// after (TestSession.continueFromMB); empty for a run that continues none.
std::wstring ContinuedWriteLine();

// "" for exactly one, else "s" (Language 1) or "en" (Language 0), behind the word for sectors.
const wchar_t* PluralSuffix(uint64_t count);

// The share of the run's work done, 0 to 100.
int ProgressPosition(const TestProgress& progress);
