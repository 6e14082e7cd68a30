#include "ui/main_dialog.h"

#include "engine/session.h"
#include "platform/removable_media.h"
#include "resources/resource_ids.h"
#include "target/kst_files.h"
#include "ui/about_dialog.h"
#include "ui/desktop_services.h"
#include "ui/probe_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/target_status_display.h"

namespace {

// Posted to itself when it opens, so that the offer to put data back comes over the dialog shown.
constexpr unsigned kOfferRestoreMessage = 0x502;

constexpr const wchar_t* kAboutItemText = L"Kestrum...(&I)";
constexpr TextPair kChooseFolderTitle = {L"请选择一个路径", L"請選擇一個路徑"};

struct ControlText {
  int id;
  TextPair text;
};

// The texts that follow the language, in the order they are set.
constexpr ControlText kLanguageTexts[] = {
    {IDC_SELECT_PATH, {L"选择路径", L"選擇路徑"}},
    {IDC_REFRESH, {L"刷新", L"重繪"}},
    {IDC_WRITE_VERIFY, {L"写入并测试", L"寫入並測試"}},
    {IDC_VERIFY, {L"测试", L"測試"}},
    {IDC_QUICK_PROBE, {L"快速检查", L"快速檢查"}},
    {IDC_PATH_GROUP, {L"路径", L"路徑"}},
    {IDC_SIZE_GROUP, {L"数据量", L"數據量"}},
    {IDC_ALL_SPACE, {L"所有可用的空间", L"所有可用的空間"}},
    {IDC_ONLY_SIZE, {L"仅", L"僅"}},
    {IDC_ENDLESS, {L"无休止的测试", L"無休止的測試"}},
};

}  // namespace

CKestrumDlg::CKestrumDlg() : DialogBase(kMainDialogTemplate, nullptr) {
  Window().AddMenuItem(IDM_ABOUTBOX, kAboutItemText, 0);
}

void CKestrumDlg::OnInitDialog() {
  FollowLanguageInToolkit(Language);
  SetCheck(IDC_LANGUAGE_0, true);
  SetCheck(IDC_ALL_SPACE, true);
  SetTargetPath(nullptr);
  RefreshTargetStatus(*this);
  Post(kOfferRestoreMessage);
}

void CKestrumDlg::OnMessage(unsigned message) {
  if (message == kOfferRestoreMessage) OfferPendingRestore(*this);
}

void CKestrumDlg::OnClicked(int id) {
  // A start's refusal is in a message box by now, and the status in the dialog.
  switch (id) {
    case IDC_SELECT_PATH:
      return ChooseFolder();
    case IDC_WRITE_VERIFY:
      StartTest(*this, *this, true);
      return;
    case IDC_VERIFY:
      StartTest(*this, *this, false);
      return;
    case IDC_QUICK_PROBE:
      StartQuickProbe(*this, *this);
      return;
    case IDC_REFRESH:
      RefreshTargetStatus(*this);
      return;
    case IDC_LANGUAGE_0:
      return SwitchLanguage(0);
    case IDC_LANGUAGE_1:
      return SwitchLanguage(1);
    case IDM_ABOUTBOX: {
      CAboutDlg about(this);
      about.DoModal();
      return;
    }
  }
}

void CKestrumDlg::OnTextChanged(int id) {
  // Any change of the size, the program's own included, chooses the given size.
  if (id != IDC_SIZE_MB) return;
  SetCheck(IDC_ALL_SPACE, false);
  SetCheck(IDC_ONLY_SIZE, true);
}

void CKestrumDlg::ChooseFolder() {
  // Back to the folder chosen before, or next to the media the desktop mounted.
  const std::wstring start =
      TestSession.targetPath ? *TestSession.targetPath : RemovableMediaDirectory();
  const std::optional<std::wstring> folder =
      Desktop().folderChooser->Choose(&Window(), PickText(kChooseFolderTitle), start);
  if (!folder) return;
  SetTargetPath(folder->c_str());
  RefreshTargetStatus(*this);
}

void CKestrumDlg::SwitchLanguage(int language) {
  Language = language;
  FollowLanguageInToolkit(language);
  for (const ControlText& control : kLanguageTexts) SetText(control.id, PickText(control.text));
  RefreshTargetStatus(*this);
}

void CKestrumDlg::ShowMessage(const wchar_t* text, MessageKind kind) {
  Desktop().messageBoxes->Show(&Window(), text, kind);
}

bool CKestrumDlg::Ask(const wchar_t* question) {
  return Desktop().messageBoxes->Ask(&Window(), question);
}

void CKestrumDlg::RunProgressDialog() {
  CProgressDialog dialog(this);
  dialog.DoModal();
}

ProbeJobEnd CKestrumDlg::RunProbeDialog(ProbeController& controller, const std::string& device) {
  CProbeDialog dialog(this, controller, device);
  dialog.DoModal();
  return dialog.end();
}
