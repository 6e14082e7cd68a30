// The two start buttons of the main dialog: reads the user's choices from the dialog, has
// DecideStart (target/start_run.h) decide and store the run, shows its refusal or its notes in
// message boxes, and has the progress dialog run the test. Knows no toolkit: the main dialog
// lends its message boxes and its progress dialog through StartTestHost. User-interface thread.
#pragma once

#include "target/start_run.h"
#include "ui/dialog_controls.h"

enum class MessageKind {
  kRefusal,  // the error icon
  kNote,     // the warning icon
};

class StartTestHost {
 public:
  virtual ~StartTestHost() = default;
  // Shows `text` modally with an OK button only.
  virtual void ShowMessage(const wchar_t* text, MessageKind kind) = 0;
  // Asks `question` modally with Yes and No buttons; true for Yes.
  virtual bool Ask(const wchar_t* question) = 0;
  // Prepares and runs the test in the progress dialog; returns when the dialog has closed.
  virtual void RunProgressDialog() = 0;
};

// `write`: a write-and-verify test, else verify only. Reads IDC_ALL_SPACE, IDC_SIZE_MB and
// IDC_ENDLESS of `mainDialog`; a write over test files that may be continued asks whether to
// continue them, and continues them on Yes; after a refusal about the test files, and after the
// run, shows the target status anew; after a refusal of a size beyond the free space, puts the
// free space into the size field. Returns the decision.
StartDecision StartTest(DialogControls& mainDialog, StartTestHost& host, bool write);
