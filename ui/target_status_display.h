// The target status in the main dialog: the path label, the all-space caption, the status line,
// and the enabled states of the refresh button, the start buttons (the quick probe's too) and the size group that
// only writing uses. The dialog's only way to those enabled states. User-interface thread,
// never during a run.
#pragma once

#include "target/target_status.h"
#include "ui/dialog_controls.h"

// Judges the target afresh (JudgeTarget) and shows the status in `mainDialog`; returns it.
TargetStatus RefreshTargetStatus(DialogControls& mainDialog);
