// The base of the program's dialogs: a window built from the dialog's template, reached as the
// dialog's own controls, and the handlers a dialog overrides. No toolkit shows through: the
// window comes from the backend (dialog_window.h). User-interface thread, but Post.
#pragma once

#include <memory>

#include "resources/resource_ids.h"
#include "ui/dialog_window.h"

class DialogBase : public DialogControls, public NotifyTarget, protected DialogEvents {
 public:
  // `parent`: the dialog that opens this one, or null.
  DialogBase(const DialogTemplate& dialogTemplate, DialogBase* parent);

  // Initialises the dialog, then runs it modally until EndDialog. Returns EndDialog's result.
  int DoModal() { return window_->RunModal(); }

  DialogWindow& Window() { return *window_; }

  void SetCaption(const wchar_t* text) { window_->SetCaption(text); }
  unsigned SetTimer(unsigned timerId, int milliseconds) {
    return window_->SetTimer(timerId, milliseconds);
  }

  // DialogControls, on the window's controls.
  void SetText(int id, const wchar_t* text) override { window_->SetText(id, text); }
  std::wstring GetText(int id) override { return window_->GetText(id); }
  void Enable(int id, bool enabled) override { window_->Enable(id, enabled); }
  bool IsChecked(int id) override { return window_->IsChecked(id); }
  void SetCheck(int id, bool checked) override { window_->SetCheck(id, checked); }
  void SetProgressPosition(int id, int position) override {
    window_->SetProgressPosition(id, position);
  }
  void SetProgressState(int id, ProgressState state) override {
    window_->SetProgressState(id, state);
  }
  void SelectText(int id, int first, int last) override { window_->SelectText(id, first, last); }
  void ScrollCaretIntoView(int id) override { window_->ScrollCaretIntoView(id); }
  void CopySelection(int id) override { window_->CopySelection(id); }
  void HighlightText(int id) override { window_->HighlightText(id); }
  void EndDialog(int result) override { window_->EndDialog(result); }
  void KillTimer(unsigned timerId) override { window_->KillTimer(timerId); }

  // NotifyTarget: queues `message` for OnMessage on the dialog's thread. Any thread.
  void Post(unsigned message) override { window_->Post(message); }

 protected:
  void OnInitDialog() override {}
  void OnClicked(int) override {}
  void OnTextChanged(int) override {}
  void OnTimer(unsigned) override {}
  void OnMessage(unsigned) override {}
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override { EndDialog(IDCANCEL); }

 private:
  std::unique_ptr<DialogWindow> window_;
};
