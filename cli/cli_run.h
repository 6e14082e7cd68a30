// kestrum-cli: the same test as the desktop program, from a terminal. Parses the command line,
// judges the target and starts the test with the same checks and texts as the main dialog,
// runs the same worker while it shows the progress, prints the text the progress dialog's
// result box would hold, and writes the JSON result. Main thread.
#pragma once

// Runs the program; returns its exit status (cli/outcome.h).
int RunCli(int argc, const char* const argv[]);
