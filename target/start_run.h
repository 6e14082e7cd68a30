// Starting a test from the main dialog's choices: checks the target directory and the size,
// refuses with a message or notes what the run will not cover or cannot prove (reads that a
// cache beyond this program's reach may answer), stores the run's parameters in
// TestSession, has the progress dialog run it and hands back how the start went. Knows no
// toolkit: the user interface lends its message boxes and its progress dialog through
// StartTestHost. User-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialog_controls.h"
#include "target/target_status.h"

enum class MessageKind {
  kRefusal,  // the error icon
  kNote,     // the warning icon
};

class StartTestHost {
 public:
  virtual ~StartTestHost() = default;
  // Shows `text` modally with an OK button only.
  virtual void ShowMessage(const wchar_t* text, MessageKind kind) = 0;
  // Prepares and runs the test in the progress dialog; returns when the dialog has closed.
  virtual void RunProgressDialog() = 0;
};

// How a start went.
enum class StartResult {
  kRan,         // the progress dialog ran the test
  kRefused,     // the host showed a refusal
  kNotOffered,  // the target offers no such start; the host was shown nothing
};

struct StartOutcome {
  StartResult result;
  std::wstring reason;  // the refusal shown, or the status line that says why it is not offered
};

// `write`: a write-and-verify test, else verify only. Reads IDC_ALL_SPACE, IDC_SIZE_MB and
// IDC_ENDLESS of `dialog`. For the main dialog, which offers a start only by enabling its button.
StartOutcome StartTest(DialogControls& dialog, StartTestHost& host, bool write);
// The same for a start that may not be offered: after the refusals about the test files in the
// way, a start that `offered` (RefreshTargetStatus' decision) leaves out is refused with its
// status line, before the size is looked at.
StartOutcome StartTest(DialogControls& dialog, StartTestHost& host, bool write,
                       const OfferedStarts& offered);

// The size typed into the size field or given to kestrum-cli, in MByte: digits only, nothing else.
// Empty or anything that is not a plain decimal number gives nothing; a number beyond 64 bits gives
// the largest.
std::optional<uint64_t> ParseSizeMB(const std::wstring& text);
