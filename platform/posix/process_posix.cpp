/*
 * Builds execve's argument vector, puts SIGCHLD back to its default handling, and waits for a
 * child's end; failures come back as errno values.
 */
#include "platform/posix/process_posix.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

unsigned RestoreChildSignal() {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  return sigaction(SIGCHLD, &defaultAction, nullptr) == 0 ? 0 : errno;
}

unsigned WaitForExit(pid_t process, int* status) {
  int raw = 0;
  pid_t ended;
  // The wait is retried only when a signal interrupts it.
  while ((ended = waitpid(process, &raw, 0)) < 0 && errno == EINTR) {
  }
  if (ended < 0) return errno;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return 0;
}
