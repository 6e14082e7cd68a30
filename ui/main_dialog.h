// The main dialog: the target directory, the amount of data and the options of a test, the
// language of every text, the two start buttons and the quick probe's; at its start, the offer
// to put back what probes that were cut off left. The program lives as long as it does.
// The About item sits in the dialog's context menu. User-interface thread.
#pragma once

#include "ui/dialog_base.h"
#include "ui/quick_probe.h"

class CKestrumDlg : public DialogBase, public QuickProbeHost {
 public:
  CKestrumDlg();

  // StartTestHost.
  void ShowMessage(const wchar_t* text, MessageKind kind) override;
  bool Ask(const wchar_t* question) override;
  void RunProgressDialog() override;
  // QuickProbeHost.
  ProbeJobEnd RunProbeDialog(ProbeController& controller, const std::string& device) override;

 protected:
  void OnInitDialog() override;
  void OnClicked(int id) override;
  void OnTextChanged(int id) override;
  void OnMessage(unsigned message) override;

 private:
  void ChooseFolder();
  void SwitchLanguage(int language);
};
