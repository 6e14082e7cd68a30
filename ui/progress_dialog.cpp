#include "ui/progress_dialog.h"

#include "engine/session.h"
#include "resources/resource_ids.h"

namespace {

constexpr unsigned kDisplayTimer = 1;
constexpr int kDisplayMilliseconds = 1000;

constexpr TextPair kCaption = {L"Kestrum | 执行中", L"Kestrum | 執行中"};
constexpr TextPair kCopyText = {L"复制到剪切板", L"複製到剪切板"};
constexpr TextPair kWriteGroupText = {L"写入", L"寫入"};
constexpr TextPair kVerifyGroupText = {L"测试", L"測試"};

}  // namespace

CProgressDialog::CProgressDialog(DialogBase* parent)
    : DialogBase(kProgressDialogTemplate, parent) {}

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

  if (!run_.Start(this)) return Finish();  // no notification will come
  const FixedText<kWarningChars> warning = CopyWarningText();
  if (warning.Get() != nullptr) SetText(IDC_RESULT_TEXT, warning.Get());
}

void CProgressDialog::OnClicked(int id) {
  if (id == IDC_COPY) OnCopyToClipboard(state_);
}

void CProgressDialog::OnTimer(unsigned) { UpdateProgress(state_, run_.View()); }

void CProgressDialog::OnMessage(unsigned message) {
  if (message == WM_TEST_NOTIFY) Finish();
}

void CProgressDialog::Finish() { OnTestNotify(state_, run_.Finish()); }

void CProgressDialog::OnOK() {
  if (state_.finished) EndDialog(IDOK);
}

void CProgressDialog::OnCancel() {
  if (state_.finished) EndDialog(IDCANCEL);
  RequestStop();
}
