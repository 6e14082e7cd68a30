// A program run as a child of this one: its standard input empty, its standard output and
// standard error each a pipe that this process reads. Arguments and paths are UTF-8 (on Windows
// the WTF-8 of the UTF-16 names, as WideFromUtf8 takes them). One thread reads each pipe; the
// thread that started the child asks it to stop and waits for it, and lives as long as the
// process: the child is tied to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ChildStream { kOutput, kError };

class ChildProgram {
 public:
  ChildProgram() = default;
  // Closes this side of the pipes and waits for the child, if it was started and not waited for.
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Starts `program` with `arguments` (those after the program's own name). Returns 0 or the
  // system's error. REQUIRES: not started.
  //
  // The child ends with this process, however it ends (SIGKILL, the OOM killer). On Linux it
  // gets SIGTERM when the thread that started it ends (PR_SET_PDEATHSIG; a child whose parent
  // ended before that was set ends at once, as on SIGTERM), and it starts with SIGINT and SIGTERM
  // blocked, so that a stop that comes before it handles them waits until it does
  // (HandleStopSignals unblocks them). SIGCHLD's default handling is put back in this process
  // first: inherited as ignored, it would let the system reap the child unseen. On Windows the
  // child runs in a job that ends it when this process ends (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE):
  // at once, as TerminateProcess does, with no stop of its own.
  unsigned Start(const std::string& program, const std::vector<std::string>& arguments);

  // Reads what the child writes to `stream`, as it comes: blocks until some bytes arrive, and
  // leaves `bytes` empty once the child has closed the stream (ended). Returns 0 or the error.
  // REQUIRES: started; one thread at a time for each stream.
  unsigned Read(ChildStream stream, std::string* bytes);

  // Asks the child to stop as SIGTERM does. On Windows nothing: there the console's Ctrl-C and
  // close events reach every program of the console, the child's included.
  void RequestStop();

  // Waits for the child to end and stores its exit status in `status` (on POSIX 128 + the signal
  // that ended it). Returns 0, or the system's error where the child's end cannot be learnt
  // (ECHILD: something else reaped it), with `status` untouched. REQUIRES: started, not waited
  // for.
  unsigned Wait(int* status);

 private:
  intptr_t process_ = -1;         // the process id (POSIX) or its HANDLE (Windows)
  intptr_t pipes_[2] = {-1, -1};  // this side of standard output and standard error
  intptr_t job_ = -1;             // Windows: the job that ends the child with this process
  bool waited_ = false;
};

// The path of the program that runs this process, or empty where it cannot be had.
std::string OwnProgramPath();
