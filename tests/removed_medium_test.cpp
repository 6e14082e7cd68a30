// A medium removed after its folder was chosen, its mount point left behind as an empty
// directory of the disk that held it: nothing may be written there.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/session.h"
#include "target/kst_files.h"
#include "target/target_status.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/session_fixture.h"

namespace {

// A RAM file system mounted on a directory of a scratch directory, removable at will.
class RemovableMedium : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
    std::filesystem::create_directory(mountPoint);
    ASSERT_EQ(mount("kestrum-test", mountPoint.c_str(), "tmpfs", 0, "size=64m"), 0);
    mounted = true;
    ResetSession(dir.widePath() + L"/usb");
  }
  void TearDown() override {
    Remove();
    ResetSession();
  }
  void Remove() {
    if (mounted) {
      EXPECT_EQ(umount2(mountPoint.c_str(), MNT_DETACH), 0);
    }
    mounted = false;
  }

  ScratchDir dir;
  const std::string mountPoint = dir.File("usb");
  bool mounted = false;
};

}  // namespace

TEST_F(RemovableMedium, TheStatusAsksForTheFolderAgain) {
  EXPECT_TRUE(JudgeTarget().WriteOffered());
  Remove();
  const TargetStatus status = JudgeTarget();
  EXPECT_EQ(status.state, TargetState::kVolumeChanged);
  EXPECT_EQ(status.fileStatus, L"媒介已更换, 请重新选择路径");
  EXPECT_FALSE(status.WriteOffered());
  EXPECT_FALSE(status.VerifyOffered());
  Language = 1;
  EXPECT_EQ(JudgeTarget().fileStatus, L"媒介已更換, 請重新選擇路徑");
}

// A medium mounted read-only, as a card with its lock switch set is: no test file can be
// created, so no write test is offered, but test files already there can still be verified.
TEST_F(RemovableMedium, AReadOnlyMediumOffersOnlyTheVerifyingOfItsTestFiles) {
  const auto remount = [this](unsigned long flags) {
    ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | flags, nullptr), 0)
        << std::strerror(errno);
  };
  remount(MS_RDONLY);
  TargetStatus status = JudgeTarget();
  EXPECT_EQ(status.state, TargetState::kNotWritable);
  EXPECT_EQ(status.fileStatus, L"无法在此路径创建文件 (只读或无权限)");
  EXPECT_FALSE(status.WriteOffered());

  remount(0);
  WritePatternFile(mountPoint + "/1.kst", 0, 1);
  remount(MS_RDONLY);
  status = JudgeTarget();
  EXPECT_EQ(status.state, TargetState::kTestFilesPresent);
  EXPECT_TRUE(status.VerifyOffered());
}

TEST_F(RemovableMedium, ARunStartedAfterTheRemovalWritesNothing) {
  Remove();
  for (uint64_t sizeMB : {uint64_t{0}, uint64_t{4}}) {  // all free space, and a given size
    const RunOutcome outcome = RunWithWorker({.sizeMB = sizeMB});
    EXPECT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_EQ(outcome.errorText,
              L"目标路径已不在所选的媒介上\r\n媒介可能已被移除, 测试已停止, 以免写入其他媒介\r\n");
    EXPECT_FALSE(outcome.progress.verifyStarted);
    EXPECT_TRUE(std::filesystem::is_empty(mountPoint));
  }
}

TEST_F(RemovableMedium, ChoosingTheFolderAgainAcceptsTheNewMedium) {
  Remove();
  SetTargetPath((dir.widePath() + L"/usb").c_str());
  const TargetStatus status = JudgeTarget();
  EXPECT_EQ(status.fileStatus, L"此路径没有测试用文件存在");
  EXPECT_TRUE(status.WriteOffered());
}
