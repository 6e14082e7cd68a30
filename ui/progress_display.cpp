#include "ui/progress_display.h"

#include "resources/dialog_templates.h"
#include "resources/resource_ids.h"
#include "results/line_breaks.h"

namespace {

// A dialog unit across is a quarter of the dialog font's average character. The vertical scroll
// bar (17 pixels on Windows, 16 in Qt's style), the frame and the margins on either side take
// some four such characters; one more leaves room for the characters wider than the average.
constexpr size_t kResultBoxBorderColumns = 5;

struct PassControls {
  int amount, time, speed;
};

constexpr PassControls kWriteControls = {IDC_WRITE_AMOUNT, IDC_WRITE_TIME, IDC_WRITE_SPEED};
constexpr PassControls kVerifyControls = {IDC_VERIFY_AMOUNT, IDC_VERIFY_TIME, IDC_VERIFY_SPEED};

void ShowPass(DialogControls& controls, const PassControls& ids, const PassView& pass) {
  controls.SetText(ids.amount, pass.amount.c_str());
  controls.SetText(ids.time, pass.time.c_str());
  controls.SetText(ids.speed, pass.speed.c_str());
}

}  // namespace

size_t ResultBoxColumns() {
  for (const ControlTemplate& control : kProgressDialogTemplate.controls) {
    if (control.id == IDC_RESULT_TEXT) {
      return static_cast<size_t>(control.width) / 4 - kResultBoxBorderColumns;
    }
  }
  return 0;  // never: the template has the box
}

void ShowResultText(ProgressDialogState& dialog, const std::wstring& text) {
  dialog.controls.SetText(IDC_RESULT_TEXT,
                          BreakLongLines(dialog.heading + text, ResultBoxColumns()).c_str());
}

void UpdateProgress(ProgressDialogState& dialog, const ProgressView& view) {
  DialogControls& controls = dialog.controls;
  if (view.write) ShowPass(controls, kWriteControls, *view.write);
  if (view.verify) ShowPass(controls, kVerifyControls, *view.verify);
  if (view.Highlighted()) controls.HighlightText(IDC_RESULT_TEXT);
  if (view.resultText) ShowResultText(dialog, *view.resultText);
  controls.SetProgressPosition(IDC_PROGRESS_BAR, view.position);
}

void OnTestNotify(ProgressDialogState& dialog, const RunEnd& end) {
  dialog.finished = true;
  DialogControls& controls = dialog.controls;
  // The dialog closes once this handler returns; what follows is never seen.
  if (end.progress.stopRequested) controls.EndDialog(IDCANCEL);
  controls.KillTimer(dialog.timerId);
  UpdateProgress(dialog, end.view);
  ShowResultText(dialog, end.finalText);
  controls.SetText(IDCANCEL, L"OK");
  if (ShowsProblem(end.outcome)) {
    controls.SetProgressState(IDC_PROGRESS_BAR, ProgressState::kError);
  }
}

void OnCopyToClipboard(ProgressDialogState& dialog) {
  DialogControls& controls = dialog.controls;
  controls.SelectText(IDC_RESULT_TEXT, 0, 0xFFFF);
  controls.ScrollCaretIntoView(IDC_RESULT_TEXT);
  controls.CopySelection(IDC_RESULT_TEXT);
}
