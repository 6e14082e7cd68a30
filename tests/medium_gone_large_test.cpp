// A medium that goes away once a whole test file was written, while the write pass checks a
// sample of what it wrote, or while the verify pass reads the second file: pulled (its device
// failing every request) or unmounted as a desktop does it (umount -l). A sample that cannot be
// read then is no loss, and a test file not found is no missing data: the run ends as
// mediumGone, counting nothing. Under ext4 and exFAT; a GiB of test data each, held in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/sample_check.h"
#include "engine/session.h"
#include "results/completion.h"
#include "tests/support/fake_medium.h"
#include "tests/support/session_fixture.h"

namespace {

using FileSystem = FakeMedium::FileSystem;

// A test file and a few MByte more: one sample round, after the first file.
constexpr uint64_t kRunMB = 1030;

class MediumGoneAfterAFile : public testing::TestWithParam<FileSystem> {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(GetParam()); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  void TearDown() override { ResetSession(); }

  // A fresh medium with room for the run, the target a folder in its root.
  bool Prepare(FakeMedium& medium) {
    if (!medium.Attach({.claimedMB = kRunMB + 70, .fileSystem = GetParam()})) return false;
    const std::string folder = medium.root() + "/test";
    if (!std::filesystem::create_directory(folder)) return false;
    ResetSession(WideFromUtf8(folder));
    return true;
  }

  static void ExpectEndedForWantOfTheMedium(const RunOutcome& run) {
    EXPECT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.exitCode, 1u);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->kind, RunErrorKind::kMediumGone);
    const TestProgress& p = run.progress;
    EXPECT_FALSE(p.DamageFound());
    EXPECT_FALSE(p.lossFound);
    EXPECT_EQ(p.lossFoundAtMB, 0u);
    EXPECT_EQ(p.unreadableSectors, 0u);
    EXPECT_EQ(EndOfRun().outcome, Outcome::kError);
  }
};

}  // namespace

// How GoogleTest shows and names a parameter (found beside FakeMedium, so outside the namespace
// above).
void PrintTo(FakeMedium::FileSystem fileSystem, std::ostream* out) {
  *out << FakeMedium::Name(fileSystem);
}

TEST_P(MediumGoneAfterAFile, WhileTheSampleIsCheckedNothingCountsAsLost) {
  constexpr size_t kAfterTheLast = ~size_t{0};
  const struct {
    const char* name;
    bool pulled;     // else unmounted
    size_t atProbe;  // before this probe is read, or kAfterTheLast
  } cases[] = {
      {"pulled before the sample", true, 0},
      {"pulled during the sample", true, 64},
      {"pulled after the sample", true, kAfterTheLast},
      {"unmounted before the sample", false, 0},
      {"unmounted during the sample", false, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(Prepare(medium));
    bool gone = false;
    SetSampleHookForTesting([&](size_t probe, size_t probes) {
      if (gone || probe != (c.atProbe == kAfterTheLast ? probes : c.atProbe)) return;
      gone = c.pulled ? medium.Control("disconnect") : medium.UnmountLazily();
    });
    const RunOutcome run = RunWithWorker({.sizeMB = kRunMB});
    EXPECT_TRUE(gone) << "the sample was never checked";
    ExpectEndedForWantOfTheMedium(run);
    EXPECT_EQ(run.progress.writtenMB, 1024u);
    EXPECT_EQ(run.progress.verifiedMB, 0u);
    SetSampleHookForTesting({});
  }
}

// The file being read stays usable once detached; the next one is not found, and not missing.
TEST_P(MediumGoneAfterAFile, UnmountedDuringTheVerifyPass) {
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium));
  const RunOutcome run = RunWithWorker({.sizeMB = kRunMB}, [&medium] {
    while (CopyProgress().verifiedMB < 16)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    medium.UnmountLazily();
  });
  ExpectEndedForWantOfTheMedium(run);
  EXPECT_EQ(run.progress.verifiedMB, 1024u);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MediumGoneAfterAFile,
                         testing::Values(FileSystem::kExt4, FileSystem::kExfat),
                         testing::PrintToStringParamName());
