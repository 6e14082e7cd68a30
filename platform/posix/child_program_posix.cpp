// Children on Linux: fork, then in the child only what is safe between fork and exec in a
// process with other threads (no allocation, no lock): the signal mask, the tie to the parent,
// the standard streams, execve. An exec that fails sends its errno back through a pipe that
// the exec closes.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <initializer_list>

#include "platform/child_program.h"
#include "platform/posix/process_posix.h"

extern char** environ;

namespace {

void CloseIfOpen(intptr_t* fd) {
  if (*fd >= 0) close(static_cast<int>(*fd));
  *fd = -1;
}

// A close-on-exec pipe, so that no other child inherits it and keeps it open; whatever end was
// not taken is closed when it goes.
struct Pipe {
  intptr_t ends[2] = {-1, -1};  // read, write

  ~Pipe() {
    for (intptr_t& end : ends) CloseIfOpen(&end);
  }
  unsigned Open() {
    int made[2];
    if (pipe2(made, O_CLOEXEC) != 0) return errno;
    ends[0] = made[0];
    ends[1] = made[1];
    return 0;
  }
  int End(int i) const { return static_cast<int>(ends[i]); }
  intptr_t Take(int i) {
    const intptr_t end = ends[i];
    ends[i] = -1;
    return end;
  }
};

// In the child: sends `code` to the parent through `report` and ends.
[[noreturn]] void FailInChild(int report, int code) {
  (void)write(report, &code, sizeof code);
  _exit(127);
}

// In the child, between fork and exec.
[[noreturn]] void BecomeChild(const char* program, char* const argv[], int output, int error,
                              int report, pid_t parent) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  if (sigprocmask(SIG_SETMASK, &stops, nullptr) != 0) FailInChild(report, errno);
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) FailInChild(report, errno);
  // The parent may have ended before the tie was made: then nothing would ever stop this one.
  if (getppid() != parent) _exit(128 + SIGTERM);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);  // its copy as 0 stays open
  if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
      dup2(error, STDERR_FILENO) < 0) {
    FailInChild(report, errno);
  }
  execve(program, argv, environ);
  FailInChild(report, errno);
}

}  // namespace

ChildProgram::~ChildProgram() {
  for (intptr_t& pipe : pipes_) CloseIfOpen(&pipe);
  int ignored;  // nobody asked how it ended: it is only reaped
  if (process_ >= 0 && !waited_) (void)Wait(&ignored);
}

unsigned ChildProgram::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::vector<char*> argv = ArgumentVector(program, arguments);
  if (const unsigned code = RestoreChildSignal()) return code;

  // The child's ends of output and error become its standard streams, which it keeps; that of
  // report closes with its exec.
  Pipe output, error, report;
  for (Pipe* pipe : {&output, &error, &report}) {
    if (const unsigned code = pipe->Open()) return code;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    BecomeChild(program.c_str(), argv.data(), output.End(1), error.End(1), report.End(1), parent);
  }
  if (child < 0) return errno;
  for (Pipe* pipe : {&output, &error, &report}) CloseIfOpen(&pipe->ends[1]);
  int failure = 0;
  ssize_t got;
  while ((got = read(report.End(0), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof failure)) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return static_cast<unsigned>(failure);
  }
  process_ = child;
  pipes_[0] = output.Take(0);
  pipes_[1] = error.Take(0);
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

unsigned ChildProgram::Wait(int* status) {
  waited_ = true;
  return WaitForExit(static_cast<pid_t>(process_), status);
}

std::string OwnProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
  return std::string(path, static_cast<size_t>(length));
}
