// kestrum-cli's quick probe of a whole device (--probe) and its putting back of what cut-off
// probes left (--restore). Main thread; the probe itself runs on a worker thread of its own.
#pragma once

#include "cli/options.h"

// Probes options.probeDevice with a live line, prints the verdict, writes the JSON result where
// --json asks, and returns the exit status: 1 fake found, 0 no evidence, 2 error, 3 refused,
// 130 stopped.
int RunProbeCli(const CliOptions& options);

// Puts back every pending journal, reporting where --report-to asks. Returns 0 when every one was put back and checked, 2 when a
// device is missing or failed (its journal kept), else 3 when a device did not match its journal.
int RunRestoreCli(const CliOptions& options);
