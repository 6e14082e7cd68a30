#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/child_program.h"

extern char** environ;

namespace {

void CloseIfOpen(intptr_t* fd) {
  if (*fd >= 0) close(static_cast<int>(*fd));
  *fd = -1;
}

}  // namespace

ChildProgram::~ChildProgram() {
  for (intptr_t& pipe : pipes_) CloseIfOpen(&pipe);
  if (process_ >= 0 && !waited_) Wait();
}

unsigned ChildProgram::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Close-on-exec, so that no other child inherits this one's pipes and keeps them open.
  int output[2], error[2];
  if (pipe2(output, O_CLOEXEC) != 0) return errno;
  if (pipe2(error, O_CLOEXEC) != 0) {
    const unsigned code = errno;
    close(output[0]);
    close(output[1]);
    return code;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
  pid_t child = -1;
  const int code = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  close(error[1]);
  if (code != 0) {
    close(output[0]);
    close(error[0]);
    return static_cast<unsigned>(code);
  }
  process_ = child;
  pipes_[0] = output[0];
  pipes_[1] = error[0];
  return 0;
}

unsigned ChildProgram::Read(ChildStream stream, std::string* bytes) {
  char buffer[4096];
  ssize_t got;
  do {
    got = read(static_cast<int>(pipes_[static_cast<int>(stream)]), buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno;
  bytes->assign(buffer, static_cast<size_t>(got));
  return 0;
}

void ChildProgram::RequestStop() {
  if (process_ >= 0 && !waited_) kill(static_cast<pid_t>(process_), SIGTERM);
}

int ChildProgram::Wait() {
  int status = 0;
  while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string OwnProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
  return std::string(path, static_cast<size_t>(length));
}
