// Running a program of the build as a child process, as a user or a script would, and
// collecting what it prints.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  int status;       // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output (with a terminal: everything the terminal received)
  std::string err;  // standard error (empty with a terminal)
};

// A user and the group it runs in (a child made that user has no supplementary groups). POSIX.
struct UserIds {
  unsigned uid;
  unsigned gid;
};

#ifdef _WIN32
using ChildId = unsigned long;  // the process id
#else
using ChildId = int;  // the process id (pid_t)
#endif

// Runs `program` with `arguments`, its standard input empty. With `terminal` (REQUIRES:
// WhyNoTerminal() empty), its standard output and error are one pseudo-terminal in raw mode, so
// it sees a terminal and bytes arrive as written. `whileRunning`, if given, runs with the child's
// process id once it has started. With `user` (REQUIRES: root, POSIX), the child becomes that
// user before the program starts; if it cannot, it ends with status 126 and says why on
// standard error. On Windows the child runs on this process's console.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     bool terminal = false, const std::function<void(ChildId)>& whileRunning = {},
                     const std::optional<UserIds>& user = std::nullopt);

// Why a child cannot be given a terminal here, or empty when it can.
std::string WhyNoTerminal();

// Ends the child at once, as a crash or a power cut ends a program: SIGKILL on POSIX,
// TerminateProcess on Windows.
void KillChild(ChildId child);

// Asks the child to stop as the user does at the terminal: SIGINT on POSIX, Ctrl-C on Windows
// (to every process of the console; this one ignores it from then on).
void InterruptChild(ChildId child);
