#include "ui/progress_display.h"

#include "resources/resource_ids.h"

namespace {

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

void UpdateProgress(ProgressDialogState& dialog, const ProgressView& view) {
  DialogControls& controls = dialog.controls;
  if (view.write) ShowPass(controls, kWriteControls, *view.write);
  if (view.verify) ShowPass(controls, kVerifyControls, *view.verify);
  if (view.Highlighted()) controls.HighlightText(IDC_RESULT_TEXT);
  if (view.resultText) controls.SetText(IDC_RESULT_TEXT, view.resultText->c_str());
  controls.SetProgressPosition(IDC_PROGRESS_BAR, view.position);
}

void OnTestNotify(ProgressDialogState& dialog, const RunEnd& end) {
  dialog.finished = true;
  DialogControls& controls = dialog.controls;
  // The dialog closes once this handler returns; what follows is never seen.
  if (end.progress.stopRequested) controls.EndDialog(IDCANCEL);
  controls.KillTimer(dialog.timerId);
  UpdateProgress(dialog, end.view);
  controls.SetText(IDC_RESULT_TEXT, end.finalText.c_str());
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
