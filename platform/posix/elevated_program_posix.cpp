// POSIX has no consent to ask: the program starts with this process's rights, its standard
// streams on /dev/null, as the Windows one runs with a hidden console.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/child_program.h"
#include "platform/elevated_program.h"

extern char** environ;

ElevatedProgram::~ElevatedProgram() {
  int ignored;  // nobody asked how it ended
  if (process_ != -1 && !waited_) (void)Wait(&ignored);
}

unsigned ElevatedProgram::Start(const std::string& program,
                                const std::vector<std::string>& arguments) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // SIGCHLD inherited as ignored would let the system reap the program unseen.
  signal(SIGCHLD, SIG_DFL);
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
  int raw;
  pid_t waited;
  while ((waited = waitpid(static_cast<pid_t>(process_), &raw, 0)) < 0 && errno == EINTR) {
  }
  waited_ = true;
  if (waited < 0) return static_cast<unsigned>(errno);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return 0;
}

bool MayOpenDevicesItself() { return true; }

std::string ProgramBesideThisOne(const std::string& name) {
  const std::string own = OwnProgramPath();
  const size_t slash = own.rfind('/');
  return slash == std::string::npos ? name : own.substr(0, slash + 1) + name;
}
