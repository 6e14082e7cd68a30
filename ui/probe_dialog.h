// The quick probe's progress dialog: starts its ProbeController's job when it opens (a probe of
// a device, or the putting back of every pending journal), shows its line and progress once a
// second, and closes itself once the job is over. Its Stop button asks a probe to stop, which
// puts the data back first; the dialog closes only after the worker's notification, so no probe
// outlives it. User-interface thread.
#pragma once

#include <string>

#include "results/probe_controller.h"
#include "ui/dialog_base.h"

class CProbeDialog : public DialogBase {
 public:
  // `device` (UTF-8): the whole device to probe; empty to put back every pending journal.
  CProbeDialog(DialogBase* parent, ProbeController& controller, const std::string& device);

  // The job's end. REQUIRES: the dialog has closed.
  const ProbeJobEnd& end() const { return end_; }

 protected:
  void OnInitDialog() override;
  void OnTimer(unsigned timerId) override;
  void OnMessage(unsigned message) override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  void Show();
  void Finish();

  ProbeController& controller_;
  std::string device_;
  unsigned timerId_ = 0;
  bool stopping_ = false;
  ProbeJobEnd end_;
};
