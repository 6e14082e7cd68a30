// A program run as a child of this one: its standard input empty, its standard output and
// standard error each a pipe that this process reads. Arguments and paths are UTF-8 (on Windows
// the WTF-8 of the UTF-16 names, as WideFromUtf8 takes them). One thread reads each pipe; the
// thread that started the child asks it to stop and waits for it.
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
  unsigned Start(const std::string& program, const std::vector<std::string>& arguments);

  // Reads what the child writes to `stream`, as it comes: blocks until some bytes arrive, and
  // leaves `bytes` empty once the child has closed the stream (ended). Returns 0 or the error.
  // REQUIRES: started; one thread at a time for each stream.
  unsigned Read(ChildStream stream, std::string* bytes);

  // Asks the child to stop as SIGTERM does. On Windows nothing: there the console's Ctrl-C and
  // close events reach every program of the console, the child's included.
  void RequestStop();

  // Waits for the child to end and returns its exit status (on POSIX 128 + the signal that ended
  // it). REQUIRES: started, not waited for.
  int Wait();

 private:
  intptr_t process_ = -1;         // the process id (POSIX) or its HANDLE (Windows)
  intptr_t pipes_[2] = {-1, -1};  // this side of standard output and standard error
  bool waited_ = false;
};

// The path of the program that runs this process, or empty where it cannot be had.
std::string OwnProgramPath();
