// The signals that ask kestrum-cli to stop (platform/console.h): caught from the program's start
// to its end, so that none ends it while it writes a test file or a result. Main thread; the
// handler runs in signal context, on Windows on a thread of its own.
#pragma once

// From now on, a stop signal asks the run to stop, as the Stop button does, and is remembered.
void CatchStopSignals();

// A stop signal came.
bool StopSignalled();

// A stop signal came that the programs this one started may not have got themselves: any but
// the terminal's, which reaches every program of its job.
bool StopToPassOn();
