// A dialog's window in the program's toolkit, built from the dialog's template: its controls by
// id, its timers, the messages posted to it from another thread, its menu item and its modal
// loop. Each desktop backend (ui/qt/, ui/win32/) implements it; the dialogs themselves
// (dialog_base.h and the dialogs on it) know no toolkit. User-interface thread, but Post.
#pragma once

#include <memory>

#include "platform/notify.h"
#include "resources/dialog_templates.h"
#include "ui/dialog_controls.h"

struct Chart;

// What a window tells its dialog.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual void OnInitDialog() = 0;
  virtual void OnClicked(int id) = 0;  // a button other than OK and Cancel, or the menu item
  virtual void OnTextChanged(int id) = 0;
  virtual void OnTimer(unsigned timerId) = 0;
  virtual void OnMessage(unsigned message) = 0;  // one posted with Post
  // The OK command (Enter where no button takes it, a button with the id IDOK) and the cancel
  // command (Escape, the window's close button, a button with the id IDCANCEL).
  virtual void OnOK() = 0;
  virtual void OnCancel() = 0;
};

class DialogWindow : public DialogControls, public NotifyTarget {
 public:
  // Calls OnInitDialog, then runs the window modally until EndDialog; returns its result.
  virtual int RunModal() = 0;
  virtual void SetCaption(const wchar_t* text) = 0;
  // Starts (or restarts) timer `timerId`, which calls OnTimer every `milliseconds`. Returns
  // the id.
  virtual unsigned SetTimer(unsigned timerId, int milliseconds) = 0;
  // Adds `text` (its mnemonic after '&') to the window's menu: the system menu where the system
  // gives dialogs one, else a context menu. Choosing it, or pressing Ctrl and `controlKey` (an
  // upper-case letter; 0 for none) anywhere in the window, calls OnClicked(id).
  virtual void AddMenuItem(int id, const wchar_t* text, wchar_t controlKey) = 0;
  // Whether the window is the one the user works in now.
  virtual bool IsActive() = 0;
  // Asks for the user's attention the desktop's way: the taskbar button flashes or is marked.
  virtual void DrawAttention() = 0;
};

// A window of its own beside a dialog that shows a chart (results/run_chart.h), drawn with the
// toolkit's painter and scaled to the window. It goes away with the dialog that owns it.
class ChartWindow {
 public:
  virtual ~ChartWindow() = default;
  // Shows the window with `chart` and `caption`, raised to the front.
  virtual void Show(const Chart& chart, const wchar_t* caption) = 0;
  // Replaces the picture, where the window is shown.
  virtual void Update(const Chart& chart) = 0;
};

// A chart window owned by `owner`'s window, not shown yet.
std::unique_ptr<ChartWindow> CreateChartWindow(DialogWindow& owner);

// Builds the window of `dialogTemplate`, which reports to `events`; `parent` is the window of
// the dialog that opens it, or null.
std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                 DialogEvents& events, DialogWindow* parent);
