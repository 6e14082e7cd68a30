// The progress dialog: runs the test through a RunController when it opens and shows the run
// once a second; its Stop button asks the worker to stop and, once the run is over, reads "OK"
// and closes the dialog. It closes only after the worker's notification, and its controller joins
// the worker before it goes away, so no run outlives it. Its menu item (and Ctrl+M) opens the
// chart of the run by position in a window of its own, drawn anew with the rest once a second
// and kept with the final picture until the dialog closes. User-interface thread.
#pragma once

#include <memory>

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
  // Opens the chart window, or raises it.
  void ShowChart();

  ProgressDialogState state_{*this};
  RunController run_;
  std::unique_ptr<ChartWindow> chart_;  // none until first opened
};
