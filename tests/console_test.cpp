// The stop signals of a front end: which of them the terminal sent to its whole job.
#include "platform/console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

int reportFd = -1;

void ReportStop(bool fromTerminal) { (void)write(reportFd, fromTerminal ? "T" : "F", 1); }

// Reads one byte from `fd`, or 0 at its end.
char ReadByte(int fd) {
  char byte = 0;
  while (read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  return byte;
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
    c.send(program, master);
    EXPECT_EQ(ReadByte(report[0]), c.fromTerminal);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    for (int fd : {master, slave, report[0]}) close(fd);
  }
}
