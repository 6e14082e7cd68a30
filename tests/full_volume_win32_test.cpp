// A volume that fills up, on Windows: a small file system of its own that
// scripts/build-windows.sh maps as a drive letter of Wine (KESTRUM_SMALL_VOLUME names a
// directory on it). A run over all free space shrinks to what the volume held; a size beyond
// it ends with the write error, and the test files keep whole MByte that verify intact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/run_driver.h"
#include "engine/space.h"
#include "engine/write_pass.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sector_counts.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr uint64_t MB = 1048576;

class FullVolume : public testing::Test {
 protected:
  void SetUp() override {
    const char* volume = std::getenv("KESTRUM_SMALL_VOLUME");
    if (volume == nullptr || *volume == '\0') {
      GTEST_SKIP() << "no small volume of its own: scripts/build-windows.sh maps one as a drive "
                      "where it runs as root with loop devices (KESTRUM_SMALL_VOLUME)";
    }
    dir_.emplace(volume);
    ResetSession(dir_->widePath());
  }
  void TearDown() override { ResetSession(); }

  // The sizes of the test files, each a whole number of MByte, added up.
  uint64_t TestFilesMB() {
    uint64_t totalMB = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir_->path()))) {
      EXPECT_EQ(entry.file_size() % MB, 0u) << entry.path();
      totalMB += entry.file_size() / MB;
    }
    return totalMB;
  }

  std::optional<ScratchDir> dir_;
};

}  // namespace

TEST_F(FullVolume, AnAllSpaceRunShrinksToWhatTheVolumeHeld) {
  const uint64_t freeMB = FreeSpaceMB();
  ASSERT_NE(freeMB, SPACE_UNKNOWN);
  ASSERT_GT(freeMB, 8u);
  const RunOutcome outcome = RunWithWorker({});
  EXPECT_EQ(outcome.exitCode, 0u) << (outcome.errorText ? Utf8FromWide(outcome.errorText->c_str())
                                                        : "");
  EXPECT_TRUE(TestSession.useAllSpace);
  ASSERT_LE(outcome.sizeMB, freeMB);
  EXPECT_LE(freeMB - outcome.sizeMB, EarlyFullToleranceMB(freeMB));
  EXPECT_EQ(outcome.progress.writtenMB, outcome.sizeMB);
  ExpectEverySectorOk(outcome.progress, outcome.sizeMB);
  EXPECT_EQ(TestFilesMB(), outcome.sizeMB);
  EXPECT_LT(FreeSpaceMB(), 1u) << "a whole MByte was left untested";
}

TEST_F(FullVolume, AGivenSizeBeyondTheVolumeEndsWithTheWriteErrorAndKeepsWholeMBytes) {
  const uint64_t freeMB = FreeSpaceMB();
  ASSERT_NE(freeMB, SPACE_UNKNOWN);
  const RunOutcome outcome = RunWithWorker({.sizeMB = freeMB + 3});
  EXPECT_EQ(outcome.exitCode, 1u);
  ASSERT_TRUE(outcome.errorText);
  const std::wstring written =
      Format(L"无法写入文件 '%ls', 偏移 0x%llx\r\n仍然可以验证到目前为止写入的测试数据",
             dir_->WideFile("1.kst").c_str(),
             static_cast<unsigned long long>(outcome.progress.writtenMB * MB));
  EXPECT_EQ(outcome.errorText->rfind(written, 0), 0u) << Utf8FromWide(outcome.errorText->c_str());
  EXPECT_NE(outcome.errorText->find(L" Code " + std::to_wstring(kErrorDiskFull) + L")"),
            std::wstring::npos)
      << Utf8FromWide(outcome.errorText->c_str());
  EXPECT_FALSE(outcome.progress.verifyStarted);
  EXPECT_EQ(TestFilesMB(), outcome.progress.writtenMB);

  const uint64_t keptMB = outcome.progress.writtenMB;
  const RunOutcome verified = RunWithWorker({.doWrite = false, .sizeMB = keptMB});
  EXPECT_EQ(verified.exitCode, 0u);
  ExpectEverySectorOk(verified.progress, keptMB);
}
