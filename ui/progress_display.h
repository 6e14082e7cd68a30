// The progress dialog's controls showing a run: the view of the run once a second
// (UpdateProgress), its end once (OnTestNotify: the final text, "OK", the red bar of a run that
// found damage or failed, or at once the dialog's end after a stop), and the copy of the result
// box to the clipboard. User-interface thread.
#pragma once

#include <cstddef>
#include <string>

#include "results/completion.h"
#include "results/progress_report.h"
#include "ui/dialog_controls.h"

// The progress dialog as this code sees it: its controls and the state it keeps between events.
// Owned by the dialog.
struct ProgressDialogState {
  explicit ProgressDialogState(DialogControls& controls) : controls(controls) {}

  DialogControls& controls;
  unsigned timerId = 0;   // the once-a-second timer of the running display
  bool finished = false;  // the run's notification has arrived
  // Above every text of the result box: the line of what a continued run kept; else empty.
  std::wstring heading;
};

// The columns of text that fit across the result box (line_breaks.h), from its width in the
// dialog template, less its vertical scroll bar, frame and margins.
size_t ResultBoxColumns();

// Shows `text` below the heading in the result box, its long lines broken to fit the box.
void ShowResultText(ProgressDialogState& dialog, const std::wstring& text);

// Shows `view`: the texts of each pass that has begun, the bar's position, and the result text
// where the view has one, highlighted from then on.
void UpdateProgress(ProgressDialogState& dialog, const ProgressView& view);

// Shows the end of the run. A stopped run closes the dialog at once.
void OnTestNotify(ProgressDialogState& dialog, const RunEnd& end);

// Puts the result box's text on the clipboard, in any state of the run.
void OnCopyToClipboard(ProgressDialogState& dialog);
