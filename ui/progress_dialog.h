// The progress dialog: runs the test through a RunController when it opens and shows the run
// once a second; its Stop button asks the worker to stop and, once the run is over, reads "OK"
// and closes the dialog. It closes only after the worker's notification, and its controller joins
// the worker before it goes away, so no run outlives it. User-interface thread.
#pragma once

#include "results/run_controller.h"
#include "ui/dialog_base.h"
#include "ui/progress_display.h"

class CProgressDialog : public DialogBase {
 public:
  explicit CProgressDialog(DialogBase* parent);

 protected:
  void OnInitDialog() override;
  void OnClicked(int id) override;
  void OnTimer(unsigned timerId) override;
  void OnMessage(unsigned message) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Shows the end of the run, once.
  void Finish();

  ProgressDialogState state_{*this};
  RunController run_;
};
