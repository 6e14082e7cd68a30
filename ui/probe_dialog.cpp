/*
 * Drives a ProbeController's job from its dialog. OnInitDialog starts the job and a one-second
 * timer, and each tick calls Show to poll the controller's view. Finish collects the end and
 * closes the dialog. It runs either at once when the start fails or on the worker's
 * WM_PROBE_NOTIFY, so end_ is set before every close.
 */
#include "ui/probe_dialog.h"

#include "engine/session.h"
#include "resources/resource_ids.h"

namespace {

constexpr unsigned kDisplayTimer = 1;
constexpr int kDisplayMilliseconds = 1000;

constexpr TextPair kCaption = {L"Kestrum | 快速检查", L"Kestrum | 快速檢查"};
constexpr TextPair kStopText = {L"停止", L"停止"};
constexpr TextPair kStoppingText = {L"正在停止并恢复数据...", L"正在停止並恢復數據..."};

}  // namespace

CProbeDialog::CProbeDialog(DialogBase* parent, ProbeController& controller,
                           const std::string& device)
    : DialogBase(kProbeDialogTemplate, parent), controller_(controller), device_(device) {}

void CProbeDialog::OnInitDialog() {
  SetCaption(PickText(kCaption));
  SetText(IDCANCEL, PickText(kStopText));
  // Putting data back is never stopped.
  Enable(IDCANCEL, !device_.empty());
  SetProgressPosition(IDC_PROBE_BAR, 0);
  SetProgressState(IDC_PROBE_BAR, ProgressState::kNormal);
  timerId_ = SetTimer(kDisplayTimer, kDisplayMilliseconds);
  // An empty device selects the restore job; any other device is probed.
  const bool started = device_.empty() ? controller_.StartRestore(this)
                                       : controller_.StartProbe(device_, this);
  if (!started) return Finish();  // no notification will come
  Show();
}

void CProbeDialog::OnTimer(unsigned) { Show(); }

void CProbeDialog::Show() {
  const ProbeJobView view = controller_.View();
  // Once stopping, the fixed stopping text replaces the controller's line until the job ends.
  SetText(IDC_PROBE_LINE, stopping_ ? PickText(kStoppingText) : view.line.c_str());
  SetProgressPosition(IDC_PROBE_BAR, static_cast<int>(view.percent));
}

void CProbeDialog::OnMessage(unsigned message) {
  if (message == WM_PROBE_NOTIFY) Finish();
}

void CProbeDialog::Finish() {
  KillTimer(timerId_);
  end_ = controller_.Finish();
  EndDialog(IDOK);
}

void CProbeDialog::OnCancel() {
  // A restore has no stop, and a second press while stopping does nothing, so RequestStop is asked
  // for at most once.
  if (device_.empty() || stopping_) return;
  stopping_ = true;
  controller_.RequestStop();
  Enable(IDCANCEL, false);
  Show();
}
