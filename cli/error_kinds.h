// The kinds of error in kestrum-cli's JSON result (`error.kind`): what ended a run, or why it
// was refused before it started. Scripts tell errors apart by these names, never by the
// translated texts; docs/cli.md lists them. Main thread.
#pragma once

#include "engine/run_error.h"
#include "target/start_run.h"
#include "target/target_status.h"

const char* ErrorKindName(RunErrorKind kind);

// A refused start; `state` is the target's, which says why a start was not offered.
const char* RefusalKindName(StartRefusal refusal, TargetState state);
