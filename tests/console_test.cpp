// The stop signals of a front end: which of them the terminal sent to its whole job.
#include "platform/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

int reportFd = -1;

void ReportStop(bool fromTerminal) { (void)write(reportFd, fromTerminal ? "T" : "F", 1); }

// Reads one byte from `fd`, or 0 at its end or after ten seconds without one.
char ReadByte(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  char byte = 0;
  if (poll(&waiting, 1, 10000) == 1) (void)read(fd, &byte, 1);
  return byte;
}

// Waits until `program` sleeps (in pause()). ThreadSanitizer puts off a signal that comes while
// the program runs inside one of its calls, and may never run the handler; in pause() it runs
// it at once.
void AwaitSleep(pid_t program) {
  const std::string stat = "/proc/" + std::to_string(program) + "/stat";
  for (int tries = 0; tries < 10000; ++tries) {
    std::ifstream in(stat);
    std::string line;
    std::getline(in, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd != std::string::npos && line.compare(nameEnd, 4, ") S ") == 0) return;
    usleep(1000);
  }
}

}  // namespace

// Ctrl-C at a terminal reaches every program of its job, the children of kestrum-cli included;
// a signal sent to the program alone reaches only it.
TEST(StopSignals, TheTerminalsCtrlCIsToldFromAStopSentToThisProgramAlone) {
  const struct {
    const char* name;
    std::function<void(pid_t, int)> send;  // to the program, or through the terminal's master
    char fromTerminal;
  } cases[] = {
      {"Ctrl-C at the terminal", [](pid_t, int master) { (void)write(master, "\x03", 1); }, 'T'},
      {"SIGINT to the program alone", [](pid_t program, int) { kill(program, SIGINT); }, 'F'},
      {"SIGTERM", [](pid_t program, int) { kill(program, SIGTERM); }, 'F'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1, slave = -1, report[2];
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(pipe(report), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      // A session of its own, whose job the terminal (signals on, ^C for SIGINT) controls.
      if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(1);
      reportFd = report[1];
      HandleStopSignals(ReportStop);
      (void)write(reportFd, "R", 1);
      for (;;) pause();
    }
    close(report[1]);
    EXPECT_EQ(ReadByte(report[0]), 'R');
    AwaitSleep(program);
    c.send(program, master);
    EXPECT_EQ(ReadByte(report[0]), c.fromTerminal);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    for (int fd : {master, slave, report[0]}) close(fd);
  }
}
