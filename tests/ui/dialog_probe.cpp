/*
 * Reads and drives the dialogs' controls, each found by object name through Find, which stops the
 * test on a name it cannot find. Text picks the kind of widget a control casts to, and
 * ControlStates builds its lines on it. DriveModalDialogs and ChooseFromContextMenu start a 5 ms
 * timer before the blocking call that opens a dialog or menu, and the timer does the work while
 * that call runs. DialogTestCase resets the session around each test and fails the cleanup when a
 * top-level window is still visible.
 */
#include "tests/ui/dialog_probe.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "platform/volume.h"
#include "results/format.h"
#include "tests/support/session_fixture.h"
#include "tests/ui/fake_desktop.h"
#include "tests/ui/modal_driver.h"
#include "ui/main_dialog.h"

QString Text(QWidget* dialog, const char* name) {
  QWidget* widget = Find<QWidget>(dialog, name);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return box->toPlainText();
  // A widget of any other kind reads as an empty string, so ControlStates shows it as ''.
  return QString();
}

bool Enabled(QWidget* dialog, const char* name) { return Find<QWidget>(dialog, name)->isEnabled(); }

bool Checked(QWidget* dialog, const char* name) {
  return Find<QAbstractButton>(dialog, name)->isChecked();
}

QStringList ControlStates(QWidget* dialog) {
  QStringList states;
  // Only direct children whose object name begins with "ID" are listed, so widgets without an id
  // name are left out.
  for (QWidget* widget : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QByteArray name = widget->objectName().toUtf8();
    if (!name.startsWith("ID")) continue;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // A disabled, checked IDC_ENDLESS gives "IDC_ENDLESS '<its text>' disabled checked"; an
    // enabled control that is not checked gets neither suffix.
    states << QStringLiteral("%1 '%2'%3%4")
                  .arg(QString::fromUtf8(name), Text(dialog, name.constData()),
                       widget->isEnabled() ? QString() : QStringLiteral(" disabled"),
                       button != nullptr && button->isChecked() ? QStringLiteral(" checked")
                                                                : QString());
  }
  // Sorting removes any dependence on the order of the children, so two snapshots taken with
  // nothing changed compare equal.
  states.sort();
  return states;
}

void Click(QWidget* dialog, const char* name) {
  QWidget* widget = Find<QWidget>(dialog, name);
  // Other controls are hit 5 pixels from their left edge, halfway down: for a widget 20 pixels
  // high, at (5, 10).
  const QPoint where = qobject_cast<QPushButton*>(widget) != nullptr
                           ? widget->rect().center()
                           : QPoint(5, widget->height() / 2);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
}

QStringList TextBackgrounds(QWidget* dialog, const char* name) {
  auto* box = Find<QPlainTextEdit>(dialog, name);
  // The set drops colours repeated across fragments, but its order is undefined, hence the sort
  // below.
  QSet<QString> found;
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      // A fragment with no background brush of its own counts as "none", not as the box's default
      // colour.
      found << (format.hasProperty(QTextFormat::BackgroundBrush)
                    ? format.background().color().name()
                    : QStringLiteral("none"));
    }
  }
  QStringList list(found.begin(), found.end());
  list.sort();
  return list;
}

QColor BarColor(QWidget* dialog, const char* name) {
  return Find<QProgressBar>(dialog, name)->palette().color(QPalette::Highlight);
}

void StandInVolume(uint64_t freeMB, uint64_t totalMB) {
  constexpr uint64_t MB = 1048576;
  // The lambda ignores the path and always succeeds; StandInVolume(5000, 7629) reports
  // 5,242,880,000 bytes free.
  SetVolumeSpaceQueryForTesting([=](const wchar_t*, VolumeSpace* space) {
    *space = {freeMB * MB, totalMB * MB};
    return true;
  });
}

void ChooseFolder(FakeDesktop& desktop, QWidget* mainDialog, const std::string& path) {
  // The folder goes into the queue before the click, because the fake chooser takes the front
  // entry during the click.
  desktop.nextFolders.push_back(QString::fromStdString(path));
  Click(mainDialog, "IDC_SELECT_PATH");
}

void WithMainDialog(const std::function<void(QDialog*)>& interact) {
  CKestrumDlg dialog;
  WithModalDialog([&] { dialog.DoModal(); },
                  [&](QDialog* shown) {
                    interact(shown);
                    QTest::keyClick(shown, Qt::Key_Escape);
                  });
  // After Escape no modal widget may remain, so a dialog that failed to close fails the test here.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

int DriveModalDialogs(const std::function<void()>& open,
                      const std::vector<std::function<void(QDialog*)>>& interact) {
  // The modal widget already active (the main dialog, when called from inside WithMainDialog) is
  // remembered so that it is not taken for a newly shown one.
  QWidget* const before = QApplication::activeModalWidget();
  size_t shown = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog == before || !dialog->isVisible()) return;
    poll.stop();  // no second call while `interact` waits for something
    // Dialogs beyond the last `interact` are still counted, but only get Escape.
    if (shown < interact.size()) interact[shown](dialog);
    ++shown;
    if (dialog->isVisible()) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      // The timer restarts only once the dialog is hidden, so the closing dialog is not handled or
      // counted twice.
      WaitFor([dialog] { return !dialog->isVisible(); });
    }
    poll.start(5);
  });
  poll.start(5);
  // `open` blocks while the dialogs run their own event loops, and the timer fires inside those
  // loops.
  open();
  poll.stop();
  return static_cast<int>(shown);
}

bool WaitUntilFinished(QDialog* progressDialog) {
  return WaitFor([progressDialog] { return Text(progressDialog, "IDCANCEL") == "OK"; });
}

QString SpeedText(uint64_t doneMB, int64_t startTicks, int64_t nowTicks, int64_t frequency) {
  wchar_t text[kSpeedTextChars];
  FormatSpeed(text, doneMB, static_cast<uint64_t>(startTicks), static_cast<uint64_t>(nowTicks),
              static_cast<uint64_t>(frequency));
  return QString::fromWCharArray(text);
}

QString AsShown(const QString& text) {
  // The copy is edited, not `text`; only CR LF pairs become LF, and a lone CR stays.
  return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList OpenWindows() {
  QStringList open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    // A window without an object name shows its class name, so the failure message still names it.
    open << (widget->objectName().isEmpty() ? QString::fromUtf8(widget->metaObject()->className())
                                            : widget->objectName());
  }
  return open;
}

void DialogTestCase::init() { ResetSession(); }

void DialogTestCase::cleanup() {
  // The list is taken before ResetSession, and the check comes last, because a failing QVERIFY2
  // returns from cleanup and would otherwise skip the reset.
  const QStringList open = OpenWindows();
  ResetSession();
  QVERIFY2(open.isEmpty(), qPrintable("still open: " + open.join(", ")));
}

QStringList ChooseFromContextMenu(QWidget* dialog, Qt::Key mnemonic) {
  QStringList items;
  QTimer menuPoll;
  QObject::connect(&menuPoll, &QTimer::timeout, [&] {
    // sendEvent does not return until the event has been handled, so a menu shown by the handler
    // can only be found and answered by this timer.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    menuPoll.stop();
    for (QAction* action : menu->actions()) items << action->text();
    QTest::keyClick(menu, mnemonic);
    // A menu still open after the key, because the mnemonic matched no item, is closed so that the
    // handler can return.
    if (menu->isVisible()) menu->close();
  });
  menuPoll.start(5);
  const QPoint where(5, 5);
  // The point (5, 5) inside the dialog is also mapped to screen coordinates for the event's global
  // position.
  QContextMenuEvent event(QContextMenuEvent::Mouse, where, dialog->mapToGlobal(where));
  QApplication::sendEvent(dialog, &event);
  return items;
}
