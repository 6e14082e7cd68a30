#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>

#include "engine/session.h"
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
                    FromWide(kApplicationName), FromWide(text.c_str()), QMessageBox::Ok,
                    AsWidget(parent));
    box.exec();
  }
  bool Ask(DialogWindow* parent, const std::wstring& question) override {
    QMessageBox box(QMessageBox::Question, FromWide(kApplicationName), FromWide(question.c_str()),
                    QMessageBox::Yes | QMessageBox::No, AsWidget(parent));
    return box.exec() == QMessageBox::Yes;
  }
};

// The folder chooser's list of folders with the two things in it that the toolkit's catalogues
// and the default locale do not reach: the word for a folder, which no catalogue translates, and
// the dates, which the toolkit formats in the system's locale.
class FolderListInLanguage : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kTypeColumn && files->isDir(source)) {
      return FromWide(PickText(kFolderText));
    }
    if (index.column() == kDateColumn) {
      const QLocale locale;
      // The toolkit formats no day period of the locale data ("B", in zh_TW's times), and would
      // show the letter itself; without it the hour reads in 24 hours.
      QString format = locale.dateTimeFormat(QLocale::ShortFormat);
      format.remove(QLatin1Char('B'));
      return locale.toString(files->lastModified(source), format);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  // The columns of QFileSystemModel.
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;
  static constexpr TextPair kFolderText = {L"文件夹", L"資料夾"};
};

class QtFolderChooser : public FolderChooser {
 public:
  std::optional<std::wstring> Choose(DialogWindow* parent, const std::wstring& title,
                                     const std::wstring& startDirectory) override {
    // Qt's own dialog, which speaks the program's language: directories only, and a path can
    // be typed.
    QFileDialog dialog(AsWidget(parent), QString::fromStdWString(title),
                       QString::fromStdWString(startDirectory));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FolderListInLanguage(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdWString();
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
