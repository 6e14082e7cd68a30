#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/desktop_services.h"
#include "ui/dialog_window.h"
#include "ui/qt/qt_text.h"

namespace {

// Every window of this backend is a widget.
QWidget* AsWidget(DialogWindow* window) { return dynamic_cast<QWidget*>(window); }

class QtMessageBoxes : public MessageBoxes {
 public:
  void Show(DialogWindow* parent, const std::wstring& text, MessageKind kind) override {
    QMessageBox box(kind == MessageKind::kRefusal ? QMessageBox::Critical : QMessageBox::Warning,
                    QString::fromStdWString(ApplicationName()), FromWide(text.c_str()),
                    QMessageBox::Ok, AsWidget(parent));
    box.exec();
  }
  bool Ask(DialogWindow* parent, const std::wstring& question) override {
    QMessageBox box(QMessageBox::Question, QString::fromStdWString(ApplicationName()),
                    FromWide(question.c_str()), QMessageBox::Yes | QMessageBox::No,
                    AsWidget(parent));
    return box.exec() == QMessageBox::Yes;
  }
};

class QtFolderChooser : public FolderChooser {
 public:
  std::optional<std::wstring> Choose(DialogWindow* parent, const std::wstring& title,
                                     const std::wstring& startDirectory) override {
    // Qt's own dialog, which speaks the program's language: directories only, and a path can
    // be typed.
    QString path = QFileDialog::getExistingDirectory(
        AsWidget(parent), QString::fromStdWString(title), QString::fromStdWString(startDirectory),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdWString();
  }
};

class QtClipboard : public Clipboard {
 public:
  void SetText(const std::wstring& text) override {
    QApplication::clipboard()->setText(QString::fromStdWString(text));
  }
};

}  // namespace

DesktopServices& Desktop() {
  static DesktopServices services{std::make_unique<QtMessageBoxes>(),
                                  std::make_unique<QtFolderChooser>(),
                                  std::make_unique<QtClipboard>()};
  return services;
}

std::wstring ApplicationName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdWString();
}
