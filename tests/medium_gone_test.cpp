// A medium that went away is never a damaged one: pulled (its device failing every request) or
// unmounted as a desktop does it for a pulled stick (umount -l: the mount point stays, the folder
// in it is gone), under ext4 and under exFAT served from user space. Whether the run writes,
// verifies, or is about to start, it ends as mediumGone (or volumeChanged), counting nothing and
// never telling the user to delete good test files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/session.h"
#include "engine/space.h"
#include "results/completion.h"
#include "target/kst_files.h"
#include "target/start_run.h"
#include "target/target_status.h"
#include "tests/support/cli_json.h"
#include "tests/support/fake_medium.h"
#include "tests/support/session_fixture.h"

namespace {

using FileSystem = FakeMedium::FileSystem;

constexpr uint64_t MB = 1048576;
constexpr const char* kPleaseDelete = "请删除";

unsigned long long ULL(uint64_t value) { return value; }

std::wstring Warning() {
  const FixedText<kWarningChars> warning = CopyWarningText();
  return warning.Get() ? warning.Get() : L"(none)";
}

// What a run that ended for want of its medium must show: the error, and nothing counted.
void ExpectEndedForWantOfTheMedium(const RunOutcome& run) {
  EXPECT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.exitCode, 1u);
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->kind, RunErrorKind::kMediumGone) << (run.errorText ? "" : "no text");
  const TestProgress& p = run.progress;
  EXPECT_FALSE(p.DamageFound());
  EXPECT_FALSE(p.lossFound);
  EXPECT_EQ(p.lossFoundAtMB, 0u);
  EXPECT_FALSE(p.writeFailed);
  EXPECT_EQ(p.unreadableSectors, 0u);
  EXPECT_EQ(EndOfRun().outcome, Outcome::kError);
}

// A fake medium with ext4 or exFAT, the run's target a folder in its root.
class MediumGone : public testing::TestWithParam<FileSystem> {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(GetParam()); !why.empty()) {
      GTEST_SKIP() << why;
    }
    ASSERT_TRUE(medium.Attach({.claimedMB = 64, .fileSystem = GetParam()}));
    folder = medium.root() + "/test";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ResetSession(WideFromUtf8(folder));
  }
  void TearDown() override { ResetSession(); }

  // Writes `sizeMB` of sound test data into the folder.
  void WriteSoundData(uint64_t sizeMB) {
    const RunOutcome written = RunWithWorker({.sizeMB = sizeMB});
    ASSERT_EQ(written.exitCode, 0u);
    ASSERT_EQ(written.progress.okSectors, sizeMB * kSectorsPerBlock);
  }

  FakeMedium medium;
  std::string folder;  // the target
};

}  // namespace

// How GoogleTest shows and names a parameter (found beside FakeMedium, so outside the namespace
// above).
void PrintTo(FakeMedium::FileSystem fileSystem, std::ostream* out) {
  *out << FakeMedium::Name(fileSystem);
}

// Unmounts the medium once 4 MByte of a write test of 16 were written: the file being written
// stays usable once detached, and the pass writes it to its end on the medium. The warning names
// the medium's own size, never that of the disk beneath its mount point.
RunOutcome RunUnmountedDuringTheWritePass(FakeMedium& medium) {
  EXPECT_TRUE(medium.Control("rate 20000000"));  // slow enough to be caught in the middle
  const uint64_t mediumMB = TotalSpaceMB();
  // The pass's own count, not the file's size: a file system served from user space may show a
  // size a second old, and the run could end before the unmount.
  RunOutcome run = RunWithWorker({.sizeMB = 16}, [&] {
    while (CopyProgress().writtenMB < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    medium.UnmountLazily();
  });
  EXPECT_EQ(run.progress.writtenMB, 16u);
  EXPECT_EQ(run.progress.verifiedMB, 0u);
  EXPECT_EQ(Warning(), Format(L"警告: 只测试了 0 MByte(共 %llu MByte)\r\n", ULL(mediumMB)));
  return run;
}

// The verify pass finds the folder gone: no data is missing.
TEST_P(MediumGone, UnmountedDuringTheWritePass) {
  ExpectEndedForWantOfTheMedium(RunUnmountedDuringTheWritePass(medium));
}

// The medium's root chosen: its mount point is a directory of another disk now.
TEST_P(MediumGone, UnmountedDuringTheWritePassWithTheRootChosen) {
  ResetSession(medium.wideRoot());
  const RunOutcome run = RunUnmountedDuringTheWritePass(medium);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(run.error, RunError{RunErrorKind::kVolumeChanged});
  EXPECT_FALSE(run.progress.DamageFound());
}

// Chosen while it was there, then unmounted or pulled: neither the status line nor a start of
// either kind counts its test files as stray or missing.
static void ExpectNoStartForWantOfTheMedium() {
  const TargetStatus status = JudgeTarget();
  EXPECT_EQ(status.state, TargetState::kMediumGone);
  EXPECT_EQ(status.fileStatus, L"媒介已停止响应, 可能已被移除");
  EXPECT_FALSE(status.WriteOffered() || status.VerifyOffered());
  const StartChoice verifyOnly{false, std::nullopt, false};
  const StartChoice continued{true, 16, false, true};
  for (const StartChoice& choice : {verifyOnly, continued}) {
    // Judged before, as the terminal does, and afresh, as the main dialog does.
    for (const TargetStatus* judged : {&status, static_cast<const TargetStatus*>(nullptr)}) {
      const StartDecision start = DecideStart(choice, judged);
      EXPECT_EQ(start.refusal, StartRefusal::kMediumGone) << start.refusalText;
      EXPECT_TRUE(start.MediumLost());
      EXPECT_EQ(start.refusalText, L"媒介已停止响应, 可能已被移除");
    }
  }
}

TEST_P(MediumGone, UnmountedBeforeAVerifyOnlyRunOrAContinuedWrite) {
  ASSERT_NO_FATAL_FAILURE(WriteSoundData(8));
  ASSERT_TRUE(medium.UnmountLazily());
  ExpectNoStartForWantOfTheMedium();
}

TEST_P(MediumGone, PulledBeforeAVerifyOnlyRunOrAContinuedWrite) {
  ASSERT_NO_FATAL_FAILURE(WriteSoundData(8));
  ASSERT_TRUE(medium.Control("disconnect"));
  ExpectNoStartForWantOfTheMedium();
}

// kestrum-cli on a valid set whose medium no longer answers: exit 2, mediumGone, and no advice to
// delete the files.
TEST_P(MediumGone, TheTerminalExitsWithAnErrorOverTheTestFilesOfAPulledMedium) {
  ASSERT_EQ(RunCliWithJson(KESTRUM_CLI, folder, {"--size", "8"}).status, 0);
  ASSERT_TRUE(medium.Control("disconnect"));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--verify-only"}, {"--continue", "--size", "16"}, {}}) {
    SCOPED_TRACE(options.empty() ? "write" : options[0]);
    const CliJsonRun run = RunCliWithJson(KESTRUM_CLI, folder, options);
    EXPECT_EQ(run.status, 2) << run.text;
    EXPECT_EQ(run.result["outcome"], "error");
    EXPECT_EQ(run.result["error"]["kind"], "mediumGone");
    EXPECT_FALSE(Contains(run.text, kPleaseDelete)) << run.text;
    EXPECT_TRUE(Contains(run.text, "媒介已停止响应")) << run.text;
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MediumGone,
                         testing::Values(FileSystem::kExt4, FileSystem::kExfat),
                         testing::PrintToStringParamName());
