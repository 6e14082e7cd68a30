/*
 * Qt implementations of the desktop seams, handed out by Desktop() from one function-static
 * DesktopServices built on first use. The message boxes take their caption from the executable's
 * base name.
 */
#include "ui/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

class QtMessageBoxes : public MessageBoxes {
 public:
  void Show(QWidget* parent, const QString& text, MessageKind kind) override {
    // A refusal gets the critical icon; any other kind gets the warning icon.
    QMessageBox box(kind == MessageKind::kRefusal ? QMessageBox::Critical : QMessageBox::Warning,
                    ApplicationName(), text, QMessageBox::Ok, parent);
    box.exec();
  }
};

class QtFolderChooser : public FolderChooser {
 public:
  std::optional<QString> Choose(QWidget* parent, const QString& title,
                                const QString& startDirectory) override {
    // Qt's own dialog, which speaks the program's language: directories only, and a path can
    // be typed.
    QString path = QFileDialog::getExistingDirectory(
        parent, title, startDirectory,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
};

class QtClipboard : public Clipboard {
 public:
  void SetText(const QString& text) override { QApplication::clipboard()->setText(text); }
};

}  // namespace

DesktopServices& Desktop() {
  static DesktopServices services{std::make_unique<QtMessageBoxes>(),
                                  std::make_unique<QtFolderChooser>(),
                                  std::make_unique<QtClipboard>()};
  return services;
}

QString ApplicationName() {
  // The executable's file name without its last suffix.
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
