// The quick probe button of the main dialog, and the offer at the program's start to put back
// what probes that were cut off left: the explanation before anything happens, the probe (or the
// putting back) in the probe dialog, the verdict, and for "no evidence" the offer of the full
// test at once. Knows no toolkit: the main dialog lends its message boxes and the probe dialog
// through QuickProbeHost. User-interface thread.
#pragma once

#include <string>

#include "results/probe_controller.h"
#include "ui/dialog_controls.h"
#include "ui/start_buttons.h"

class QuickProbeHost : public StartTestHost {
 public:
  // Runs `controller`'s probe of `device` (UTF-8), or its putting back of every pending journal
  // where `device` is empty, in the probe dialog; returns the end once the dialog has closed.
  virtual ProbeJobEnd RunProbeDialog(ProbeController& controller, const std::string& device) = 0;
};

// Probes the removable medium that holds the target, after the explanation was accepted; shows
// the verdict, and for no evidence asks whether to run the full write test now, and runs it on
// Yes. The target follows its file system where it was mounted again elsewhere.
void StartQuickProbe(DialogControls& mainDialog, QuickProbeHost& host);

// Where probes were cut off before their data was put back, asks whether to put it back now,
// and does on Yes, showing a line for each journal.
void OfferPendingRestore(QuickProbeHost& host);
