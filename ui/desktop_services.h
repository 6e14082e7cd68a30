// The windows that a dialog opens and waits for, and the clipboard: reached through these
// seams so that tests answer them without a modal window. Each desktop backend provides the
// real ones. User-interface thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "resources/version.h"
#include "ui/start_buttons.h"

class DialogWindow;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal message box over `parent` with an OK button, kApplicationName as caption and
  // the icon of `kind`.
  virtual void Show(DialogWindow* parent, const std::wstring& text, MessageKind kind) = 0;
  // A modal question over `parent` with Yes and No buttons, captioned likewise; true for Yes.
  virtual bool Ask(DialogWindow* parent, const std::wstring& question) = 0;
};

class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Lets the user pick or type a directory, starting the browsing in `startDirectory` (the
  // system's choice when empty); nothing when cancelled.
  virtual std::optional<std::wstring> Choose(DialogWindow* parent, const std::wstring& title,
                                             const std::wstring& startDirectory) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::wstring& text) = 0;
};

struct DesktopServices {
  std::unique_ptr<MessageBoxes> messageBoxes;
  std::unique_ptr<FolderChooser> folderChooser;
  std::unique_ptr<Clipboard> clipboard;
};

// The services in use: the real ones unless a test has replaced them.
DesktopServices& Desktop();

// The application's name as the user sees it, the title of every message box: the same on every
// backend, whatever the executable is called.
inline constexpr const wchar_t* kApplicationName = KESTRUM_NAME;

// The toolkit's own texts (the buttons of message boxes, the labels of the folder chooser) and
// the dates it shows in the language of the program's texts: simplified Chinese for `language`
// 0, traditional for 1.
// Where the toolkit has no translations, or its dialogs speak the system's language anyway, its
// texts stay as they are.
void FollowLanguageInToolkit(int language);
