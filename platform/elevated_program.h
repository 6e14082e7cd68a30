// A program started with an administrator's rights for a job this process may not do itself:
// on Windows the quick probe, which opens a whole device, runs in a kestrum-cli started so
// (ShellExecuteEx's "runas": the system asks the user to consent). No pipe crosses that
// elevation and the program gets a console of its own, hidden: it reports through files
// (results/probe_report.h) and its exit status. It is not tied to this process: a probe that
// was started finishes and puts its data back even where the desktop program has gone. On POSIX
// it starts with this process's own rights (there the desktop program takes a medium through
// udisks2 and starts none: this serves the tests of the route, and a program run as root).
// Arguments and paths are UTF-8. One thread starts and waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ElevatedProgram {
 public:
  ElevatedProgram() = default;
  // Waits for the program, if it was started and not waited for.
  ~ElevatedProgram();
  ElevatedProgram(const ElevatedProgram&) = delete;
  ElevatedProgram& operator=(const ElevatedProgram&) = delete;

  // Starts `program` with `arguments`. Returns 0, kErrorElevationDeclined where the user did
  // not consent, or the system's error. REQUIRES: not started.
  unsigned Start(const std::string& program, const std::vector<std::string>& arguments);
  // Waits for the program's end and stores its exit status. Returns 0 or the system's error.
  // REQUIRES: started, not waited for.
  unsigned Wait(int* status);

 private:
  intptr_t process_ = -1;  // the process id (POSIX) or its HANDLE (Windows)
  bool waited_ = false;
};

// Whether this process may open a whole device for the probe itself: on Windows where it runs
// elevated already; on POSIX always (udisks2 hands the device over).
bool MayOpenDevicesItself();

// The path of the program `name` (without ".exe") in the folder of the program that runs this
// process; `name` alone where that folder is unknown, for the system to search.
std::string ProgramBesideThisOne(const std::string& name);

// The user declined to let the program run as an administrator (ERROR_CANCELLED on Windows).
inline constexpr unsigned kErrorElevationDeclined = 1223;
