// The terminal a front end runs in: whether an output stream is a terminal, how text reaches
// it, and the signals by which the user or the system asks a running program to stop (Ctrl-C,
// SIGTERM, a closed pipe; on Windows Ctrl-C, Ctrl-Break and closing the console). Main thread.
#pragma once

enum class OutputStream { kStandardOutput, kStandardError };

bool IsTerminal(OutputStream stream);

// Sets standard output and standard error up for the bytes a front end writes: UTF-8 text with
// LF line ends as written, and on a terminal the control sequences that redraw a line. Nothing
// to do on POSIX; on Windows the streams become binary, the console takes UTF-8 and virtual
// terminal sequences.
void PrepareOutputStreams();

// From now to the end of the program, SIGINT, SIGTERM and SIGPIPE (a reader of its output that
// went away) call `handler` instead of ending it; on Windows the console's Ctrl-C, Ctrl-Break
// and close events do. `fromTerminal`: the terminal sent it, to every program of its job (on
// POSIX a Ctrl-C, SIGINT from the kernel; on Windows every console event, which reaches every
// program of the console). SIGINT and SIGTERM are unblocked: a ChildProgram starts with them
// blocked, so that a stop that came before this call is handled now. The handler runs in signal
// context, on Windows on a thread of its own: it may only store to lock-free atomics.
void HandleStopSignals(void (*handler)(bool fromTerminal));
