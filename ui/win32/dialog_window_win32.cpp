#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "ui/desktop_services.h"
#include "ui/dialog_window.h"
#include "ui/win32/dialog_template_win32.h"
#include "ui/win32/taskbar_progress_win32.h"
#include "ui/win32/window_handle.h"

namespace {

// Messages that Post queues for the dialog. The dialog manager keeps the first few after
// WM_USER for itself (DM_GETDEFID and the like), so only those above them are the dialog's.
constexpr UINT kFirstPostedMessage = WM_USER + 0x100;

const COLORREF kHighlight = RGB(255, 205, 205);
const COLORREF kErrorBar = RGB(218, 38, 38);

// The window of one dialog: a Win32 dialog made from the template in memory, run by the
// system's dialog manager.
class Win32DialogWindow : public DialogWindow {
 public:
  Win32DialogWindow(const DialogTemplate& dialogTemplate, DialogEvents& events,
                    Win32DialogWindow* parent)
      : template_(dialogTemplate), events_(events), parent_(parent) {}

  HWND handle() const { return window_; }

  // DialogWindow.
  int RunModal() override;
  void SetCaption(const wchar_t* text) override { SetWindowTextW(window_, text); }
  unsigned SetTimer(unsigned timerId, int milliseconds) override {
    ::SetTimer(window_, timerId, static_cast<UINT>(milliseconds), nullptr);
    return timerId;
  }
  void AddMenuItem(int id, const wchar_t* text, wchar_t controlKey) override {
    menuItems_.push_back({id, text, controlKey});
  }

  bool IsActive() override { return GetForegroundWindow() == window_; }
  void DrawAttention() override {
    FLASHWINFO flash = {sizeof flash, window_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }

  // Takes a key pressed in this dialog that is a menu item's shortcut, and chooses the item.
  bool TakeShortcut(const MSG& message);

  // DialogControls.
  void SetText(int id, const wchar_t* text) override { SetDlgItemTextW(window_, id, text); }
  std::wstring GetText(int id) override;
  void Enable(int id, bool enabled) override { EnableWindow(Item(id), enabled ? TRUE : FALSE); }
  bool IsChecked(int id) override { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
  void SetCheck(int id, bool checked) override {
    CheckDlgButton(window_, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  void SetProgressPosition(int id, int position) override {
    SendDlgItemMessageW(window_, id, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    Taskbar().SetPosition(window_, position);
  }
  void SetProgressState(int id, ProgressState state) override;
  void SelectText(int id, int first, int last) override {
    SendDlgItemMessageW(window_, id, EM_SETSEL, static_cast<WPARAM>(first),
                        static_cast<LPARAM>(last));
  }
  void ScrollCaretIntoView(int id) override {
    SendDlgItemMessageW(window_, id, EM_SCROLLCARET, 0, 0);
  }
  void CopySelection(int id) override;
  void HighlightText(int id) override {
    highlighted_.insert(id);
    InvalidateRect(Item(id), nullptr, TRUE);
  }
  void EndDialog(int result) override { ::EndDialog(window_, result); }
  void KillTimer(unsigned timerId) override { ::KillTimer(window_, timerId); }

  // NotifyTarget: any thread.
  void Post(unsigned message) override { PostMessageW(window_, message, 0, 0); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  INT_PTR ColourOf(HDC dc, HWND control);
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  // The taskbar's view of this dialog's progress bar, asked for on first use.
  TaskbarProgress& Taskbar() {
    if (!taskbar_) taskbar_ = std::make_unique<TaskbarProgress>();
    return *taskbar_;
  }

  const DialogTemplate& template_;
  DialogEvents& events_;
  Win32DialogWindow* parent_;
  HWND window_ = nullptr;
  struct MenuItem {
    int id;
    std::wstring text;
    wchar_t controlKey;  // 0 for none
  };
  std::vector<MenuItem> menuItems_;
  std::set<int> highlighted_;                 // text boxes whose characters stand on light red
  std::unique_ptr<TaskbarProgress> taskbar_;  // none until the dialog shows progress
};

// The dialogs running modally on this thread, the innermost last: the dialog manager's own loop
// hands each message to the message filter before the dialog sees it, and the filter gives the
// dialogs' menu shortcuts their keys.
std::vector<Win32DialogWindow*> runningDialogs;

LRESULT CALLBACK ShortcutFilter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && !runningDialogs.empty() &&
      runningDialogs.back()->TakeShortcut(*reinterpret_cast<MSG*>(lParam))) {
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int Win32DialogWindow::RunModal() {
  const std::vector<WORD> memory = BuildDialogTemplate(template_);
  runningDialogs.push_back(this);
  HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, ShortcutFilter, nullptr, GetCurrentThreadId());
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(memory.data()),
      parent_ != nullptr ? parent_->window_ : nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
  if (filter != nullptr) UnhookWindowsHookEx(filter);
  runningDialogs.pop_back();
  if (taskbar_) taskbar_->Clear(parent_ != nullptr ? parent_->window_ : nullptr);
  window_ = nullptr;
  return static_cast<int>(result);
}

bool Win32DialogWindow::TakeShortcut(const MSG& message) {
  if (message.message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) == 0) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  for (const MenuItem& item : menuItems_) {
    if (item.controlKey != 0 && message.wParam == static_cast<WPARAM>(item.controlKey)) {
      events_.OnClicked(item.id);
      return true;
    }
  }
  return false;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
    self->window_ = window;
    self->OnInitDialog();
    return TRUE;  // the focus goes to the first control that takes it
  }
  auto* self = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

void Win32DialogWindow::OnInitDialog() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const UINT dpi = GetDpiForWindow(window_);  // the program is DPI aware: its icons are too
  for (int size : {ICON_BIG, ICON_SMALL}) {
    const int pixels = GetSystemMetricsForDpi(size == ICON_BIG ? SM_CXICON : SM_CXSMICON, dpi);
    HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAIN_ICON), IMAGE_ICON, pixels, pixels,
                             LR_SHARED);
    SendMessageW(window_, WM_SETICON, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(icon));
  }
  if (!menuItems_.empty()) {
    HMENU menu = GetSystemMenu(window_, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const MenuItem& item : menuItems_) {
      // The shortcut stands right of the text, as menus show one.
      std::wstring text = item.text;
      if (item.controlKey != 0) text += std::wstring(L"\tCtrl+") + item.controlKey;
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), text.c_str());
    }
  }
  events_.OnInitDialog();
}

INT_PTR Win32DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (code == EN_CHANGE) {
        events_.OnTextChanged(id);
      } else if (code == BN_CLICKED) {
        // Enter and Escape arrive as the commands IDOK and IDCANCEL, like their buttons.
        if (id == IDOK) {
          events_.OnOK();
        } else if (id == IDCANCEL) {
          events_.OnCancel();
        } else {
          events_.OnClicked(id);
        }
      }
      return TRUE;
    }
    case WM_CLOSE:
      events_.OnCancel();
      return TRUE;
    case WM_SYSCOMMAND:
      for (const MenuItem& item : menuItems_) {
        if ((wParam & 0xFFF0) == static_cast<WPARAM>(item.id)) {
          events_.OnClicked(item.id);
          return TRUE;
        }
      }
      return FALSE;
    case WM_TIMER:
      events_.OnTimer(static_cast<unsigned>(wParam));
      return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ColourOf(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      if (message >= kFirstPostedMessage && message < WM_APP) {
        events_.OnMessage(message);
        return TRUE;
      }
      return FALSE;
  }
}

// A highlighted text box draws its characters on light red; the rest of the box keeps its
// usual colour. Every other control keeps the dialog manager's colours.
INT_PTR Win32DialogWindow::ColourOf(HDC dc, HWND control) {
  if (highlighted_.count(GetDlgCtrlID(control)) == 0) return FALSE;
  SetBkColor(dc, kHighlight);
  const bool readOnly = (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) != 0;
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(readOnly ? COLOR_3DFACE : COLOR_WINDOW));
}

std::wstring Win32DialogWindow::GetText(int id) {
  HWND item = Item(id);
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

void Win32DialogWindow::SetProgressState(int id, ProgressState state) {
  const bool error = state == ProgressState::kError;
  // The visual styles draw the error state in red; the classic look knows only a bar colour,
  // which the visual styles ignore.
  SendDlgItemMessageW(window_, id, PBM_SETSTATE, error ? PBST_ERROR : PBST_NORMAL, 0);
  SendDlgItemMessageW(window_, id, PBM_SETBARCOLOR, 0, error ? kErrorBar : CLR_DEFAULT);
  Taskbar().SetError(window_, error);
}

void Win32DialogWindow::CopySelection(int id) {
  DWORD first = 0;
  DWORD last = 0;
  SendDlgItemMessageW(window_, id, EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                      reinterpret_cast<LPARAM>(&last));
  const std::wstring text = GetText(id);
  last = std::min<DWORD>(last, static_cast<DWORD>(text.size()));
  if (first >= last) return;
  Desktop().clipboard->SetText(text.substr(first, last - first));
}

}  // namespace

HWND WindowHandle(DialogWindow* window) {
  return window != nullptr ? static_cast<Win32DialogWindow*>(window)->handle() : nullptr;
}

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 DialogEvents& events, DialogWindow* parent) {
  return std::make_unique<Win32DialogWindow>(dialogTemplate, events,
                                             static_cast<Win32DialogWindow*>(parent));
}
