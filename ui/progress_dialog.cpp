#include "ui/progress_dialog.h"

#include "engine/session.h"
#include "platform/desktop_notification.h"
#include "resources/resource_ids.h"
#include "results/progress_report.h"
#include "results/run_chart.h"
#include "ui/desktop_services.h"

namespace {

constexpr unsigned kDisplayTimer = 1;
constexpr int kDisplayMilliseconds = 1000;

constexpr TextPair kCaption = {L"Kestrum | 执行中", L"Kestrum | 執行中"};
constexpr TextPair kCopyText = {L"复制到剪切板", L"複製到剪切板"};
constexpr TextPair kWriteGroupText = {L"写入", L"寫入"};
constexpr TextPair kVerifyGroupText = {L"测试", L"測試"};
constexpr TextPair kChartItemText = {L"按位置的速度和状态...(&M)", L"按位置的速度和狀態...(&M)"};

}  // namespace

CProgressDialog::CProgressDialog(DialogBase* parent) : DialogBase(kProgressDialogTemplate, parent) {
  Window().AddMenuItem(IDM_RUN_CHART, PickText(kChartItemText), L'M');
}

void CProgressDialog::OnInitDialog() {
  for (int id : {IDC_WRITE_AMOUNT, IDC_WRITE_TIME, IDC_WRITE_SPEED, IDC_VERIFY_AMOUNT,
                 IDC_VERIFY_TIME, IDC_VERIFY_SPEED}) {
    SetText(id, L"");
  }
  SetCaption(PickText(kCaption));
  SetText(IDCANCEL, L"停止");
  SetText(IDC_COPY, PickText(kCopyText));
  SetText(IDC_WRITE_GROUP, PickText(kWriteGroupText));
  SetText(IDC_VERIFY_GROUP, PickText(kVerifyGroupText));
  SetProgressPosition(IDC_PROGRESS_BAR, 0);
  SetProgressState(IDC_PROGRESS_BAR, ProgressState::kNormal);
  state_.timerId = SetTimer(kDisplayTimer, kDisplayMilliseconds);
  state_.heading = ContinuedWriteLine();

  if (!run_.Start(this)) return Finish();  // no notification will come
  const FixedText<kWarningChars> warning = CopyWarningText();
  if (warning.Get() != nullptr || !state_.heading.empty()) {
    ShowResultText(state_, warning.Get() != nullptr ? warning.Get() : L"");
  }
}

void CProgressDialog::OnClicked(int id) {
  if (id == IDC_COPY) OnCopyToClipboard(state_);
  if (id == IDM_RUN_CHART) ShowChart();
}

void CProgressDialog::OnTimer(unsigned) {
  UpdateProgress(state_, run_.View());
  if (chart_) chart_->Update(DrawCurrentRunChart());
}

void CProgressDialog::ShowChart() {
  if (!chart_) chart_ = CreateChartWindow(Window());
  chart_->Show(DrawCurrentRunChart(), ChartTitle());
}

void CProgressDialog::OnMessage(unsigned message) {
  if (message == WM_TEST_NOTIFY) Finish();
}

void CProgressDialog::Finish() {
  const RunEnd end = run_.Finish();
  OnTestNotify(state_, end);
  if (chart_) chart_->Update(DrawCurrentRunChart());
  // A user who looks elsewhere hears of a run that ended by itself: the taskbar's call for
  // attention, and a desktop notification of the outcome where the desktop has the service
  // (where it has none, the call for attention is all there is). A run the user stopped ends
  // as asked, its dialog closing at once: nothing to call anyone back for.
  if (!end.progress.stopRequested && !Window().IsActive()) {
    Window().DrawAttention();
    const std::wstring target = TestSession.targetPath.value_or(L"");
    (void)ShowDesktopNotification(kApplicationName, OutcomeSummary(end.outcome), target.c_str());
  }
}

void CProgressDialog::OnOK() {
  if (state_.finished) EndDialog(IDOK);
}

void CProgressDialog::OnCancel() {
  if (state_.finished) EndDialog(IDCANCEL);
  RequestStop();
}
