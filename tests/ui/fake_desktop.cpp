#include "tests/ui/fake_desktop.h"

#include <utility>

namespace {

class RecordedMessageBoxes : public MessageBoxes {
 public:
  explicit RecordedMessageBoxes(FakeDesktop& desktop) : desktop_(desktop) {}
  void Show(DialogWindow*, const std::wstring& text, MessageKind kind) override {
    desktop_.messages.push_back(
        {QString::fromWCharArray(kApplicationName), QString::fromStdWString(text), kind});
    // whileShown runs after the message has been recorded, so it already finds it at the back of
    // `messages`.
    if (desktop_.whileShown) desktop_.whileShown(desktop_.messages.back());
  }
  bool Ask(DialogWindow*, const std::wstring& question) override {
    desktop_.questions.push_back(QString::fromStdWString(question));
    // The question is recorded even when no answer is queued, and then the answer is No.
    if (desktop_.nextAnswers.empty()) return false;
    const bool answer = desktop_.nextAnswers.front();
    desktop_.nextAnswers.pop_front();
    return answer;
  }

 private:
  FakeDesktop& desktop_;
};

class QueuedFolderChooser : public FolderChooser {
 public:
  explicit QueuedFolderChooser(FakeDesktop& desktop) : desktop_(desktop) {}
  std::optional<std::wstring> Choose(DialogWindow*, const std::wstring& title,
                                     const std::wstring&) override {
    desktop_.folderTitles.push_back(QString::fromStdWString(title));
    if (desktop_.nextFolders.empty()) return std::nullopt;
    const QString folder = desktop_.nextFolders.front();
    desktop_.nextFolders.pop_front();
    // Both an empty queue and an empty queued entry mean the user cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdWString();
  }

 private:
  FakeDesktop& desktop_;
};

class KeptClipboard : public Clipboard {
 public:
  explicit KeptClipboard(FakeDesktop& desktop) : desktop_(desktop) {}
  void SetText(const std::wstring& text) override {
    desktop_.clipboard = QString::fromStdWString(text);
  }

 private:
  FakeDesktop& desktop_;
};

}  // namespace

FakeDesktop::FakeDesktop() {
  DesktopServices& services = Desktop();
  real_ = std::move(services);
  services.messageBoxes = std::make_unique<RecordedMessageBoxes>(*this);
  services.folderChooser = std::make_unique<QueuedFolderChooser>(*this);
  services.clipboard = std::make_unique<KeptClipboard>(*this);
}

FakeDesktop::~FakeDesktop() { Desktop() = std::move(real_); }
