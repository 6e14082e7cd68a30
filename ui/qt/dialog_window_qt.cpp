/*
 * Builds each dialog in Qt from its template and forwards everything the user and the timers do to
 * the DialogEvents it was given. The constructor measures the dialog font, derives the fixed
 * window size and every control's geometry from it in dialog units, and creates the controls as
 * named children, indexed by id in controls_. Every DialogControls call looks its widget up by id,
 * and does nothing or returns empty or false when the id is unknown or the widget is of another
 * kind. RunModal calls OnInitDialog before exec. Posted messages reach OnMessage through
 * customEvent on the dialog's own thread.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "ui/desktop_services.h"
#include "ui/dialog_window.h"
#include "ui/qt/qt_text.h"

namespace {

// The one event type of this backend, one above QEvent::User; customEvent tells posted messages
// from other custom events by it.
const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Qt takes ownership of a posted event and deletes it after delivery, so Post allocates one per
// message.
class PostedMessage : public QEvent {
 public:
  explicit PostedMessage(unsigned message) : QEvent(kPostedMessageEvent), message(message) {}
  const unsigned message;
};

// The dialog font: a face that covers Chinese in both scripts, at the template's size.
QFont DialogFont(int points) {
  // Starting from the application font keeps its other attributes; the first installed family of
  // the list wins, and with none of them installed the application's family stays.
  QFont font = QApplication::font();
  for (const char* family : {"Noto Sans CJK SC", "Noto Sans CJK TC", "WenQuanYi Micro Hei"}) {
    if (QFontDatabase::families().contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPointSize(points);
  return font;
}

// The light red behind the characters of a report or an error, not behind the empty rest of
// the box.
void DrawOnHighlight(QPlainTextEdit* box) {
  // setPlainText drops character formats, so SetText calls this again for every id in
  // highlighted_; without that a new text would lose its red.
  QTextCursor cursor(box->document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setBackground(QColor(255, 205, 205));
  cursor.mergeCharFormat(format);
}

// selectedText separates blocks with U+2029, so it becomes a newline first, and each newline then
// becomes CR LF: "a", U+2029, "b" comes out as "a\r\nb".
std::wstring ToWide(QString text) {
  return text.replace(QChar::ParagraphSeparator, QChar('\n'))
      .replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
      .toStdWString();
}

// The window of one dialog: a QDialog whose children are the template's controls, each named
// by its id so that tests find it.
class QtDialogWindow : public QDialog, public DialogWindow {
 public:
  QtDialogWindow(const DialogTemplate& dialogTemplate, DialogEvents& events, QWidget* parent);

  // DialogWindow.
  int RunModal() override;
  void SetCaption(const wchar_t* text) override;
  unsigned SetTimer(unsigned timerId, int milliseconds) override;
  void AddMenuItem(int id, const wchar_t* text, wchar_t controlKey) override;
  bool IsActive() override { return isActiveWindow(); }
  void DrawAttention() override { QApplication::alert(this); }

  // DialogControls.
  void SetText(int id, const wchar_t* text) override;
  std::wstring GetText(int id) override;
  void Enable(int id, bool enabled) override;
  bool IsChecked(int id) override;
  void SetCheck(int id, bool checked) override;
  void SetProgressPosition(int id, int position) override;
  void SetProgressState(int id, ProgressState state) override;
  void SelectText(int id, int first, int last) override;
  void ScrollCaretIntoView(int id) override;
  void CopySelection(int id) override;
  void HighlightText(int id) override;
  void EndDialog(int result) override;
  void KillTimer(unsigned timerId) override;

  // NotifyTarget: queues `message` as an event. Any thread.
  void Post(unsigned message) override;

 protected:
  void reject() override { events_.OnCancel(); }
  void keyPressEvent(QKeyEvent* event) override;
  void customEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* Control(int id) const;  // null for an id the dialog does not have
  void CreateControl(const ControlTemplate& control, QButtonGroup*& radioGroup);
  // Pixels of a length in dialog units, across and down.
  int DialogUnitsToPixelsX(int units) const { return (units * unitX_ + 2) / 4; }
  // Rounds to the nearest pixel: with unitY_ 16, a height of 14 units gives (224 + 4) / 8 = 28
  // pixels, and with unitX_ 7, a width of 100 units gives (700 + 2) / 4 = 175.
  int DialogUnitsToPixelsY(int units) const { return (units * unitY_ + 4) / 8; }

  DialogEvents& events_;
  // Controls with IDC_STATIC are left out, so any number of labels may share that id; only indexed
  // controls can be reached by the DialogControls calls.
  std::map<int, QWidget*> controls_;
  // One QTimer per id, created on the first SetTimer and reused afterwards.
  std::map<unsigned, QTimer*> timers_;
  std::set<int> highlighted_;  // text boxes drawn on light red
  struct MenuItem {
    int id;
    QString text;
    QKeySequence shortcut;  // empty for none
  };
  // Kept in the order added, which is the order of the context menu.
  std::vector<MenuItem> menuItems_;
  // Receives the focus in RunModal; null when no control has kTabStop.
  QWidget* firstTabStop_ = nullptr;
  int unitX_ = 1;  // average character width of the dialog font, in pixels
  int unitY_ = 1;  // character height of the dialog font, in pixels
  // Set by EndDialog, so that RunModal can tell that OnInitDialog already closed the dialog.
  bool ended_ = false;
};

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, DialogEvents& events,
                               QWidget* parent)
    : QDialog(parent), events_(events) {
  setObjectName(dialogTemplate.name);
  // CustomizeWindowHint limits the frame to the hints listed: a title, a system menu and a close
  // button, plus minimize when the template asks; there is no maximize or help button.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (dialogTemplate.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  setWindowFlags(flags);
  setWindowIcon(QIcon(QStringLiteral(":/kestrum.svg")));
  SetCaption(dialogTemplate.caption);

  // The font must be set before measuring, since unitX_ and unitY_, and from them the fixed size
  // and every control's geometry, come from it.
  setFont(DialogFont(dialogTemplate.fontPoints));
  // As the dialog manager measures a font: the average width of the 52 letters, rounded,
  // and the character height.
  const QFontMetrics metrics(font());
  // The average of the 52 letters, rounded half up: letters 364 pixels wide give 364 / 26 = 14,
  // and (14 + 1) / 2 = 7.
  unitX_ = (metrics.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                26 +
            1) /
           2;
  unitY_ = metrics.height();
  setFixedSize(DialogUnitsToPixelsX(dialogTemplate.width),
               DialogUnitsToPixelsY(dialogTemplate.height));

  // Carried from one control to the next, so that consecutive radio buttons share one group.
  QButtonGroup* radioGroup = nullptr;
  QWidget* previousTabStop = nullptr;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    CreateControl(control, radioGroup);
    // CreateControl named the widget after the template, so it is found among the direct children.
    QWidget* widget = findChild<QWidget*>(control.name, Qt::FindDirectChildrenOnly);
    // The tab order follows the order of the template's controls that have kTabStop.
    if ((control.style & kTabStop) != 0) {
      if (previousTabStop != nullptr) setTabOrder(previousTabStop, widget);
      if (firstTabStop_ == nullptr) firstTabStop_ = widget;
      previousTabStop = widget;
    }
  }
}

void QtDialogWindow::CreateControl(const ControlTemplate& control, QButtonGroup*& radioGroup) {
  QWidget* widget = nullptr;
  const QString text = FromWide(control.text);
  const int id = control.id;
  switch (control.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton: {
      auto* button = new QPushButton(text, this);
      // Only the template's default button is the default; keyPressEvent gives Enter to a
      // push button with the focus.
      button->setAutoDefault(false);
      button->setDefault(control.kind == ControlKind::kDefaultPushButton);
      // Cancel and OK go to their own handlers, whatever the button's kind; every other button
      // goes to OnClicked with its id.
      connect(button, &QPushButton::clicked, this, [this, id] {
        if (id == IDCANCEL) return events_.OnCancel();
        if (id == IDOK) return events_.OnOK();
        events_.OnClicked(id);
      });
      widget = button;
      break;
    }
    case ControlKind::kRadioButton: {
      auto* button = new QRadioButton(text, this);
      // A new group starts at kGroupStart or when the previous control was no radio button
      // (radioGroup is reset below); QButtonGroup is exclusive by default, so one button of each
      // group is checked.
      if ((control.style & kGroupStart) != 0 || radioGroup == nullptr) {
        radioGroup = new QButtonGroup(this);
      }
      radioGroup->addButton(button);
      connect(button, &QRadioButton::clicked, this, [this, id] { events_.OnClicked(id); });
      widget = button;
      break;
    }
    case ControlKind::kCheckBox: {
      auto* box = new QCheckBox(text, this);
      // clicked is emitted for the user's clicks and click(), not for setChecked, so SetCheck
      // raises no OnClicked.
      connect(box, &QCheckBox::clicked, this, [this, id] { events_.OnClicked(id); });
      widget = box;
      break;
    }
    case ControlKind::kEdit:
      if ((control.style & kMultiLine) != 0) {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setReadOnly((control.style & kReadOnly) != 0);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(
            (control.style & kVScrollBar) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(
            (control.style & kHScrollBar) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        widget = edit;
      } else {
        auto* edit = new QLineEdit(text, this);
        // The pattern also accepts the empty text, so a digits-only box can still be cleared.
        if ((control.style & kDigitsOnly) != 0) {
          edit->setValidator(
              new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        if ((control.style & kRightAligned) != 0) edit->setAlignment(Qt::AlignRight);
        // textChanged is also emitted for setText, so SetText on a line edit raises OnTextChanged
        // as well.
        connect(edit, &QLineEdit::textChanged, this, [this, id] { events_.OnTextChanged(id); });
        widget = edit;
      }
      break;
    case ControlKind::kStatic: {
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);  // a path is never markup
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::kGroupBox: {
      auto* box = new QGroupBox(text, this);
      // Only a frame: it lies beneath the controls it surrounds and takes no clicks.
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      // lower puts the frame beneath the controls already created, and later children are stacked
      // above it anyway.
      box->lower();
      widget = box;
      break;
    }
    case ControlKind::kProgressBar: {
      auto* bar = new QProgressBar(this);
      // QProgressBar ignores a value outside 0 to 100, so SetProgressPosition takes positions in
      // that range only.
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(this);
      // The window icon is drawn at the control's size in pixels.
      const QSize size(DialogUnitsToPixelsX(control.width), DialogUnitsToPixelsY(control.height));
      label->setPixmap(windowIcon().pixmap(size));
      widget = label;
      break;
    }
  }
  if (control.kind != ControlKind::kRadioButton) radioGroup = nullptr;
  // Labels keep their own focus policy; every other control without kTabStop cannot take the
  // focus.
  if ((control.style & kTabStop) == 0 && control.kind != ControlKind::kStatic) {
    widget->setFocusPolicy(Qt::NoFocus);
  }
  widget->setObjectName(control.name);
  widget->setGeometry(DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y),
                      DialogUnitsToPixelsX(control.width), DialogUnitsToPixelsY(control.height));
  if (control.id != IDC_STATIC) controls_[control.id] = widget;
}

// OnInitDialog may call EndDialog; the dialog then returns its result at once, without being
// shown.
int QtDialogWindow::RunModal() {
  ended_ = false;
  events_.OnInitDialog();
  if (ended_) return result();
  // The focus goes to the first control that takes it.
  if (firstTabStop_ != nullptr) firstTabStop_->setFocus();
  return exec();
}

QWidget* QtDialogWindow::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void QtDialogWindow::SetCaption(const wchar_t* text) {
  setWindowTitle(QString::fromWCharArray(text));
}

// Buttons of every kind are tried first; a widget of no listed kind, or an unknown id, leaves the
// call without effect.
void QtDialogWindow::SetText(int id, const wchar_t* wide) {
  QWidget* widget = Control(id);
  const QString text = FromWide(wide);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    box->setPlainText(text);
    if (highlighted_.count(id) != 0) DrawOnHighlight(box);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  }
}

// Line breaks come back as CR LF, through ToWide.
std::wstring QtDialogWindow::GetText(int id) {
  QWidget* widget = Control(id);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return ToWide(button->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return ToWide(label->text());
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return ToWide(line->text());
  if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) return ToWide(box->toPlainText());
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return ToWide(group->title());
  return std::wstring();
}

void QtDialogWindow::Enable(int id, bool enabled) {
  if (QWidget* widget = Control(id)) widget->setEnabled(enabled);
}

bool QtDialogWindow::IsChecked(int id) {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  return button != nullptr && button->isChecked();
}

void QtDialogWindow::SetCheck(int id, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) button->setChecked(checked);
}

void QtDialogWindow::SetProgressPosition(int id, int position) {
  if (auto* bar = qobject_cast<QProgressBar*>(Control(id))) bar->setValue(position);
}

// Each call starts from the dialog's own palette, so any state other than kError gives the bar
// back its usual color.
void QtDialogWindow::SetProgressState(int id, ProgressState state) {
  auto* bar = qobject_cast<QProgressBar*>(Control(id));
  if (bar == nullptr) return;
  QPalette colors = palette();  // the dialog's
  if (state == ProgressState::kError) colors.setColor(QPalette::Highlight, QColor(218, 38, 38));
  bar->setPalette(colors);
}

// characterCount counts the closing paragraph separator, so end is the last caret position: a copy
// of 0 to 0xFFFF over a 120-character text selects positions 0 to 120.
void QtDialogWindow::SelectText(int id, int first, int last) {
  auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
  if (box == nullptr) return;
  const int end = box->document()->characterCount() - 1;
  QTextCursor cursor(box->document());
  cursor.setPosition(std::clamp(first, 0, end));
  cursor.setPosition(std::clamp(last, 0, end), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
}

void QtDialogWindow::ScrollCaretIntoView(int id) {
  if (auto* box = qobject_cast<QPlainTextEdit*>(Control(id))) box->ensureCursorVisible();
}

void QtDialogWindow::CopySelection(int id) {
  auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
  if (box == nullptr) return;
  // Goes through the desktop clipboard service, not the box's own copy.
  const std::wstring text = ToWide(box->textCursor().selectedText());
  Desktop().clipboard->SetText(text);
}

void QtDialogWindow::HighlightText(int id) {
  auto* box = qobject_cast<QPlainTextEdit*>(Control(id));
  if (box == nullptr) return;
  // Remembered so that later texts of the box are drawn on red too; nothing removes an id.
  highlighted_.insert(id);
  DrawOnHighlight(box);
}

void QtDialogWindow::EndDialog(int result) {
  // done hides the dialog and leaves exec's loop when it runs; ended_ covers the case where exec
  // has not started.
  ended_ = true;
  done(result);
}

// Another call with the same id restarts that timer with the new interval; QTimer repeats until
// KillTimer.
unsigned QtDialogWindow::SetTimer(unsigned timerId, int milliseconds) {
  QTimer*& timer = timers_[timerId];
  if (timer == nullptr) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timerId] { events_.OnTimer(timerId); });
  }
  timer->start(milliseconds);
  return timerId;
}

void QtDialogWindow::KillTimer(unsigned timerId) {
  auto it = timers_.find(timerId);
  // The timer is only stopped and stays in timers_, ready for the next SetTimer.
  if (it != timers_.end()) it->second->stop();
}

void QtDialogWindow::Post(unsigned message) {
  QCoreApplication::postEvent(this, new PostedMessage(message));
}

void QtDialogWindow::customEvent(QEvent* event) {
  if (event->type() == kPostedMessageEvent) {
    events_.OnMessage(static_cast<PostedMessage*>(event)->message);
  } else {
    QDialog::customEvent(event);
  }
}

// Only keys without modifiers, or from the keypad, are handled here; Escape goes straight to
// OnCancel, as the close button does through reject.
void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Escape) return events_.OnCancel();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // A push button with the focus takes Enter, then the default button; otherwise it is
      // the dialog's OK command.
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      QPushButton* button = focused;
      if (button == nullptr) {
        // The loop does not stop at the first match, so with several default buttons the last one
        // found takes Enter.
        for (QPushButton* candidate : findChildren<QPushButton*>()) {
          if (candidate->isDefault()) button = candidate;
        }
      }
      if (button == nullptr) return events_.OnOK();
      // A disabled button swallows Enter; the dialog gets no OK then.
      if (button->isEnabled()) button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void QtDialogWindow::AddMenuItem(int id, const wchar_t* text, wchar_t controlKey) {
  QKeySequence shortcut;
  if (controlKey != 0) {
    // Qt's key codes for letters are their uppercase character codes, so 'M' gives Ctrl+M.
    shortcut = QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(controlKey)));
    auto* key = new QShortcut(shortcut, this);  // the dialog owns it
    connect(key, &QShortcut::activated, this, [this, id] { events_.OnClicked(id); });
  }
  menuItems_.push_back({id, QString::fromWCharArray(text), shortcut});
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Dialogs here have no system menu of their own: their items sit in the context menu.
  if (menuItems_.empty()) return QDialog::contextMenuEvent(event);
  QMenu menu(this);
  for (const MenuItem& item : menuItems_) {
    QAction* action =
        menu.addAction(item.text, this, [this, id = item.id] { events_.OnClicked(id); });
    action->setShortcut(item.shortcut);  // shown beside the item; the dialog's QShortcut acts
  }
  menu.exec(event->globalPos());
}

// A null parent gives a top-level dialog, since dynamic_cast of null yields null.
std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 DialogEvents& events, DialogWindow* parent) {
  return std::make_unique<QtDialogWindow>(dialogTemplate, events, dynamic_cast<QWidget*>(parent));
}
