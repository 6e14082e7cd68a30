// POSIX has no consent to ask: the program starts with this process's rights, its standard
// streams on /dev/null, as the Windows one runs with a hidden console.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/child_program.h"
#include "platform/elevated_program.h"
#include "platform/posix/process_posix.h"

extern char** environ;

ElevatedProgram::~ElevatedProgram() {
  int ignored;  // nobody asked how it ended
  if (process_ != -1 && !waited_) (void)Wait(&ignored);
}

unsigned ElevatedProgram::Start(const std::string& program,
                                const std::vector<std::string>& arguments) {
  std::vector<char*> argv = ArgumentVector(program, arguments);
  if (const unsigned code = RestoreChildSignal()) return code;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                     stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t child;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return static_cast<unsigned>(spawned);
  process_ = child;
  return 0;
}

unsigned ElevatedProgram::Wait(int* status) {
  waited_ = true;
  return WaitForExit(static_cast<pid_t>(process_), status);
}

bool MayOpenDevicesItself() { return true; }

std::string ProgramBesideThisOne(const std::string& name) {
  const std::string own = OwnProgramPath();
  const size_t slash = own.rfind('/');
  return slash == std::string::npos ? name : own.substr(0, slash + 1) + name;
}
