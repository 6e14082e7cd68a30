// A program run as a child of this one, as kestrum-cli runs one for each of several media.
#include "platform/child_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>

namespace {

// Everything the child writes to `stream`, up to its end.
std::string ReadAll(ChildProgram& child, ChildStream stream) {
  std::string all, bytes;
  while (child.Read(stream, &bytes) == 0 && !bytes.empty()) all += bytes;
  return all;
}

void SetChildSignal(void (*action)(int)) {
  struct sigaction handling {};
  handling.sa_handler = action;
  sigemptyset(&handling.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &handling, nullptr), 0);
}

class ChildProgramTest : public testing::Test {
 protected:
  void TearDown() override { SetChildSignal(SIG_DFL); }
};

}  // namespace

TEST_F(ChildProgramTest, GivesTheStreamsAndTheExitStatus) {
  ChildProgram child;
  ASSERT_EQ(child.Start("/bin/sh", {"-c", "printf out; printf err >&2; read x; exit $((3 + $?))"}),
            0u);
  EXPECT_EQ(ReadAll(child, ChildStream::kOutput), "out");
  EXPECT_EQ(ReadAll(child, ChildStream::kError), "err");
  int status = -1;
  EXPECT_EQ(child.Wait(&status), 0u);
  EXPECT_EQ(status, 4);  // its input is empty: the read failed
}

TEST_F(ChildProgramTest, AProgramThatCannotRunIsAnErrorOfTheStart) {
  ChildProgram child;
  EXPECT_EQ(child.Start("/nonexistent/kestrum-cli", {}), static_cast<unsigned>(ENOENT));
}

// Until it handles them, the child holds a stop back instead of dying of it.
TEST_F(ChildProgramTest, TheChildStartsWithSigintAndSigtermBlocked) {
  ChildProgram child;
  ASSERT_EQ(child.Start("/bin/grep", {"SigBlk", "/proc/self/status"}), 0u);
  EXPECT_EQ(ReadAll(child, ChildStream::kOutput), "SigBlk:\t0000000000004002\n");
  int status = -1;
  EXPECT_EQ(child.Wait(&status), 0u);
  EXPECT_EQ(status, 0);
}

// A parent may leave SIGCHLD ignored to its child: the system would then reap its children
// unseen. The start puts the default back, so that the child's end is learnt.
TEST_F(ChildProgramTest, AChildIsWaitedForWhereSigchldWasInheritedAsIgnored) {
  SetChildSignal(SIG_IGN);
  ChildProgram child;
  ASSERT_EQ(child.Start("/bin/sh", {"-c", "exit 3"}), 0u);
  ReadAll(child, ChildStream::kOutput);
  int status = -1;
  EXPECT_EQ(child.Wait(&status), 0u);
  EXPECT_EQ(status, 3);
}

// A child reaped by the system is no clean end: the wait says it cannot tell.
TEST_F(ChildProgramTest, AChildReapedUnseenIsAnErrorNotAStatus) {
  ChildProgram child;
  // It cannot end before its output is read, which is after SIGCHLD is ignored.
  ASSERT_EQ(child.Start("/bin/sh", {"-c", "head -c 200000 /dev/zero; exit 3"}), 0u);
  SetChildSignal(SIG_IGN);
  EXPECT_EQ(ReadAll(child, ChildStream::kOutput).size(), 200000u);
  int status = -1;
  EXPECT_EQ(child.Wait(&status), static_cast<unsigned>(ECHILD));
  EXPECT_EQ(status, -1);
}
