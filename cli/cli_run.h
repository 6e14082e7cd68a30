// kestrum-cli: the same test as the desktop program, from a terminal. Parses the command line,
// judges the target and decides the start as the main dialog does, runs the test through the same
// run controller as the progress dialog while it shows the progress, prints the text that ends the
// run, and writes the JSON result. Main thread.
#pragma once

// Runs the program; returns its exit status (cli/outcome.h).
int RunCli(int argc, const char* const argv[]);
