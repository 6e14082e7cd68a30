#include <cstring>
#include <vector>

#include "ui/desktop_services.h"
#include "ui/win32/window_handle.h"
// These need windows.h first.
#include <shlobj.h>

namespace {

class Win32MessageBoxes : public MessageBoxes {
 public:
  void Show(DialogWindow* parent, const std::wstring& text, MessageKind kind) override {
    MessageBoxW(WindowHandle(parent), text.c_str(), kApplicationName,
                MB_OK | (kind == MessageKind::kRefusal ? MB_ICONERROR : MB_ICONWARNING));
  }
  bool Ask(DialogWindow* parent, const std::wstring& question) override {
    return MessageBoxW(WindowHandle(parent), question.c_str(), kApplicationName,
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
};

// Selects the start directory once the browser is up.
int CALLBACK OnBrowserEvent(HWND browser, UINT event, LPARAM, LPARAM start) {
  if (event == BFFM_INITIALIZED && start != 0) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

// The item list the shell's folder browser hands back, freed with the shell's allocator.
class ItemList {
 public:
  explicit ItemList(PIDLIST_ABSOLUTE items) : items_(items) {}
  ~ItemList() { CoTaskMemFree(items_); }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  PIDLIST_ABSOLUTE get() const { return items_; }

 private:
  PIDLIST_ABSOLUTE items_;
};

class Win32FolderChooser : public FolderChooser {
 public:
  std::optional<std::wstring> Choose(DialogWindow* parent, const std::wstring& title,
                                     const std::wstring& startDirectory) override {
    BROWSEINFOW info = {};
    info.hwndOwner = WindowHandle(parent);
    info.lpszTitle = title.c_str();
    // File system folders only, and a field in which a path can be typed.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    info.lpfn = OnBrowserEvent;
    info.lParam = startDirectory.empty() ? 0 : reinterpret_cast<LPARAM>(startDirectory.c_str());
    const ItemList chosen(SHBrowseForFolderW(&info));
    if (chosen.get() == nullptr) return std::nullopt;
    // Paths may be longer than MAX_PATH; the buffer grows until the path fits.
    for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
      std::vector<wchar_t> path(capacity);
      if (SHGetPathFromIDListEx(chosen.get(), path.data(), capacity, GPFIDL_DEFAULT)) {
        return std::wstring(path.data());
      }
    }
    return std::nullopt;  // a folder without a file system path
  }
};

// The clipboard, which holds the text until another program replaces it.
class Win32Clipboard : public Clipboard {
 public:
  void SetText(const std::wstring& text) override {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* locked = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (locked == nullptr) {
      if (memory != nullptr) GlobalFree(memory);
      return;
    }
    std::memcpy(locked, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      // The clipboard owns the memory once it took it.
      if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) memory = nullptr;
      CloseClipboard();
    }
    if (memory != nullptr) GlobalFree(memory);
  }
};

}  // namespace

DesktopServices& Desktop() {
  static DesktopServices services{std::make_unique<Win32MessageBoxes>(),
                                  std::make_unique<Win32FolderChooser>(),
                                  std::make_unique<Win32Clipboard>()};
  return services;
}

void FollowLanguageInToolkit(int) {
  // The system's own dialogs speak the language of the system; nothing here can change that.
}
