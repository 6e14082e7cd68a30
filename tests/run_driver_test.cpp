/*
 * Drives whole test runs through RunWithWorker on the scratch directory of ScratchTargetTest and
 * checks what each run leaves behind: its notifications, the final copy of the progress, the error
 * it reports and the test files on disk. Runs cover write and verify, crossing into a second test
 * file, continuing from kept data, stopping, endless verifying, and failures before or during the
 * write pass. Tests that must act while the worker runs pass a callable that polls progress with
 * WaitUntil and then sets stopRequested in TestSession, the same flag a stop from the user would
 * set.
 */
#include "engine/run_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/run_size.h"
#include "engine/session.h"
#include "engine/space.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/volume.h"
#include "target/kst_files.h"
#include "target/prepare_run.h"
#include "tests/support/notify_recorder.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "tests/support/session_fixture.h"

namespace {

// Byte counts; 1.kst ends up GB long in the 1025 MByte run, so a test file holds at most 1024
// MByte.
constexpr uint64_t MB = 1048576;
constexpr uint64_t GB = 1073741824;

class TestRun : public ScratchTargetTest {
 protected:
  // Every run, ended well, stopped or failed, must post exactly one WM_TEST_NOTIFY and leave
  // neither the writing nor the verifying flag set.
  void ExpectOneNotification(const RunOutcome& outcome) {
    EXPECT_EQ(outcome.messages, std::vector<unsigned>{WM_TEST_NOTIFY});
    EXPECT_FALSE(outcome.progress.writing);
    EXPECT_FALSE(outcome.progress.verifying);
  }

  // Waits, polling copies of the progress as the progress dialog does, until `done` holds.
  // Every copy must pair each amount with the time at which it was reached.
  void WaitUntil(const std::function<bool(const TestProgress&)>& done) {
    // The first copy is taken before the loop so the first comparison of amounts and times has a
    // baseline.
    TestProgress last = CopyProgress();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!done(last)) {
      // A failed ASSERT only returns from WaitUntil; the caller's next step still runs, so the run
      // is then stopped anyway rather than left hanging.
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never got there";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const TestProgress now = CopyProgress();
      // Each time an amount grows, its time must strictly grow with it; a copy pairing a new
      // amount with an old time would fail here.
      if (now.writtenMB > last.writtenMB) {
        EXPECT_GT(now.writeNowTime, last.writeNowTime);
      }
      if (now.verifiedMB > last.verifiedMB) {
        EXPECT_GT(now.verifyNowTime, last.verifyNowTime);
      }
      last = now;
    }
  }
};

}  // namespace

TEST_F(TestRun, WriteAndVerifyAFewMByte) {
  const RunOutcome outcome = RunWithWorker({.sizeMB = 4});
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  const TestProgress& p = outcome.progress;
  EXPECT_FALSE(p.stopRequested);
  EXPECT_TRUE(p.writeStarted && p.verifyStarted);
  EXPECT_EQ(p.writtenMB, 4u);
  EXPECT_EQ(p.verifiedMB, 4u);
  // The total counts both passes: 4 MByte written plus 4 MByte verified.
  EXPECT_EQ(p.progressTotalMB, 8u);
  // 2048 sectors a MByte, so every sector of the 4 MByte read back intact.
  EXPECT_EQ(p.okSectors, 4u * 2048);
  EXPECT_EQ(p.overwrittenSectors + p.slightlyChangedSectors + p.corruptedSectors, 0u);
  EXPECT_FALSE(p.firstErrorSeen);
  EXPECT_LE(p.writeStartTime, p.writeNowTime);
  EXPECT_LE(p.writeNowTime, p.verifyStartTime);
  EXPECT_LE(p.verifyStartTime, p.verifyNowTime);
  EXPECT_EQ(FileSize(dir.File("1.kst")), 4 * MB);

  // The files just written are a complete set that a verify-only run accepts.
  ASSERT_EQ(MeasureTestFiles(), 4u);
  // A verify-only run sized by the files found: nothing is written, so the total is only the 4
  // MByte verified.
  const RunOutcome again = RunWithWorker({.doWrite = false, .sizeMB = MeasureTestFiles()});
  ExpectOneNotification(again);
  EXPECT_EQ(again.errorText, std::nullopt);
  EXPECT_FALSE(again.progress.writeStarted);
  EXPECT_EQ(again.progress.progressTotalMB, 4u);
  EXPECT_EQ(again.progress.okSectors, 4u * 2048);
}

TEST_F(TestRun, ARunCrossesFromOneTestFileIntoTheNext) {
  // 1025 MByte fills 1.kst to 1024 MByte and puts the last MByte in 2.kst; no third file is
  // started.
  const RunOutcome outcome = RunWithWorker({.sizeMB = 1025});
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_EQ(outcome.progress.okSectors, 1025u * 2048);
  EXPECT_FALSE(outcome.progress.firstErrorSeen);
  EXPECT_EQ(FileSize(dir.File("1.kst")), GB);
  EXPECT_EQ(FileSize(dir.File("2.kst")), MB);
  EXPECT_FALSE(std::filesystem::exists(dir.File("3.kst")));
  // The first word of 2.kst equals GB in value; both words are fixed by the pattern the run writes
  // there.
  EXPECT_EQ(ReadWord(dir.File("2.kst"), 0), 0x0000000040000000u);
  EXPECT_EQ(ReadWord(dir.File("2.kst"), 8), 0x40000003C0000011u);
  EXPECT_EQ(MeasureTestFiles(), 1025u);
}

// A continued run writes on where the data it keeps ends, in the file that holds its end or, at
// a file's end, in the next, and then verifies everything: one run after another in one
// directory, as a user continues a run cut off more than once.
TEST_F(TestRun, AContinuedRunWritesOnAfterTheDataItKeepsAndVerifiesItAll) {
  // A full 1.kst of 1024 MByte, so every step below ends up working in 2.kst.
  WritePatternFile(dir.File("1.kst"), 0, 1024);
  const std::string second = dir.File("2.kst");
  const struct {
    const char* name;
    std::function<void()> before;
    uint64_t keptMB, sizeMB, secondMB;
  } steps[] = {
      // Left by a run cut off right after it created the file.
      {"at a file's end, an empty file", [&] { MakeSparseFile(second, 0); }, 1024, 1025, 1},
      {"inside a file", [] {}, 1025, 1027, 3},
      {"at a file's end, no file", [&] { std::filesystem::remove(second); }, 1024, 1026, 2},
  };
  // The steps share one directory and run in order: the first grows 2.kst to 1 MByte, the second
  // continues from 1025 to 1027, and the third deletes 2.kst and continues from 1024 to 1026.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.before();
    const RunOutcome outcome = RunWithWorker({.sizeMB = s.sizeMB, .continueFromMB = s.keptMB});
    ExpectOneNotification(outcome);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    const TestProgress& p = outcome.progress;
    EXPECT_EQ(p.writtenMB, s.sizeMB - s.keptMB);
    EXPECT_EQ(p.verifiedMB, s.sizeMB);
    // Written plus verified: for the second step (1027 − 1025) + 1027 = 1029 = 2·1027 − 1025.
    EXPECT_EQ(p.progressTotalMB, 2 * s.sizeMB - s.keptMB);
    EXPECT_EQ(p.okSectors, s.sizeMB * 2048);
    EXPECT_FALSE(p.firstErrorSeen || p.lossFound);
    EXPECT_EQ(FileSize(dir.File("1.kst")), GB);
    EXPECT_EQ(FileSize(second), s.secondMB * MB);
    EXPECT_EQ(MeasureTestFiles(), s.sizeMB);
  }
}

TEST_F(TestRun, AContinuedRunEndsWhereTheFileItWritesOnIsNotAsItWas) {
  const struct {
    const char* name;
    uint64_t fileMB;  // what 1.kst holds now; none at all for 0
    RunErrorKind kind;
    const wchar_t* text;
  } cases[] = {
      {"longer", 4, RunErrorKind::kMissingData, L"无法继续写入文件 '%ls': 它的大小已不是 3 MByte"},
      {"gone", 0, RunErrorKind::kOpen, L"无法继续写入文件 '%ls'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    // Each case gets its own empty directory so the file of one case cannot affect the next.
    ResetSession(d.widePath());
    if (c.fileMB != 0) WritePatternFile(d.File("1.kst"), 0, c.fileMB);
    const RunOutcome outcome = RunWithWorker({.sizeMB = 6, .continueFromMB = 3});
    ExpectOneNotification(outcome);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, c.kind);
    EXPECT_EQ(outcome.progress.writtenMB, 0u);
    EXPECT_FALSE(outcome.progress.verifyStarted);
    const std::wstring name = WideFromUtf8(d.File("1.kst"));
    ASSERT_TRUE(outcome.errorText);
    // rfind at position 0 checks that the text starts with the formatted message, leaving any
    // further lines after it free.
    EXPECT_EQ(outcome.errorText->rfind(Format(c.text, name.c_str()), 0), 0u) << *outcome.errorText;
    if (c.fileMB != 0) {
      // The refused file is left as it was, neither cut back nor written on.
      EXPECT_EQ(FileSize(d.File("1.kst")), c.fileMB * MB);
    }
  }
}

TEST_F(TestRun, StopDuringTheWritePassEndsTheRunWithoutVerifying) {
  // 4096 MByte is far more than can be written before the stop, so the stop lands during the write
  // pass.
  const RunOutcome outcome = RunWithWorker({.sizeMB = 4096}, [&] {
    WaitUntil([](const TestProgress& p) { return p.writtenMB >= 2; });
    TestSession.progress.stopRequested = true;
  });
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_TRUE(outcome.progress.stopRequested);
  EXPECT_FALSE(outcome.progress.verifyStarted);
  // Everything counted is in the file, and nothing more: at most the block in flight was added.
  EXPECT_GE(outcome.progress.writtenMB, 2u);
  EXPECT_LT(outcome.progress.writtenMB, 4096u);
  // The file holds exactly the MBytes counted, in whole MBytes.
  EXPECT_EQ(FileSize(dir.File("1.kst")), outcome.progress.writtenMB * MB);
}

TEST_F(TestRun, EndlessVerifyRepeatsUntilStopped) {
  WritePatternFile(dir.File("1.kst"), 0, 2);
  const RunOutcome outcome = RunWithWorker({.doWrite = false, .endless = true, .sizeMB = 2}, [&] {
    // Records the verify start time of the first pass, seen once verifyStarted is set.
    const int64_t firstPassStart = [&] {
      TestProgress p;
      WaitUntil([&](const TestProgress& now) {
        p = now;
        return now.verifyStarted;
      });
      return p.verifyStartTime;
    }();
    // A later pass has begun when the start time moves on.
    WaitUntil([&](const TestProgress& p) { return p.verifyStartTime != firstPassStart; });
    TestSession.progress.stopRequested = true;
  });
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_TRUE(outcome.progress.stopRequested);
  // The counts describe the latest pass alone, as far as it got.
  EXPECT_EQ(outcome.progress.okSectors, outcome.progress.verifiedMB * 2048);
  EXPECT_FALSE(outcome.progress.firstErrorSeen);
}

TEST_F(TestRun, EndlessVerifyEndsAfterThePassThatFindsAWrongBit) {
  WritePatternFile(dir.File("1.kst"), 0, 2);
  // One bit flipped at byte MB + 100; the error reported at MB + 96 is the 8-byte boundary at or
  // below that byte.
  FlipBits(dir.File("1.kst"), MB + 100, 0x04);
  const RunOutcome outcome = RunWithWorker({.doWrite = false, .endless = true, .sizeMB = 2});
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  // The endless run ends on its own after that pass, with no stop and an exit code of 0.
  EXPECT_FALSE(outcome.progress.stopRequested);
  EXPECT_TRUE(outcome.progress.firstErrorSeen);
  EXPECT_EQ(outcome.progress.firstError.offset, MB + 96);
  EXPECT_EQ(outcome.progress.verifiedMB, 2u);
  EXPECT_EQ(outcome.progress.slightlyChangedSectors, 1u);
}

TEST_F(TestRun, AnErrorInTheWritePassEndsTheRunWithoutVerifying) {
  // An empty 1.kst already there makes creating 1.kst fail with kErrorFileExists, reported as
  // kCreate on file 1.
  MakeSparseFile(dir.File("1.kst"), 0);
  const RunOutcome outcome = RunWithWorker({.sizeMB = 2});
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.exitCode, 1u);
  EXPECT_EQ(outcome.errorText, L"无法创建文件 '" + dir.WideFile("1.kst") + L"'\r\n(" +
                                   SystemText(kErrorFileExists) + L" Code " +
                                   std::to_wstring(kErrorFileExists) + L")\r\n");
  EXPECT_EQ(outcome.error, (RunError{RunErrorKind::kCreate, 1, std::nullopt, kErrorFileExists}));
  EXPECT_TRUE(outcome.progress.writeStarted);
  EXPECT_FALSE(outcome.progress.verifyStarted);
}

TEST_F(TestRun, AVolumeGoneBeforeTheStartEndsTheRunBeforeAnyPass) {
  SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace*) { return false; });
  // Size 0 asks for all free space, which the failing query cannot give: the size stays
  // SPACE_UNKNOWN and nothing is created.
  const RunOutcome outcome = RunWithWorker({.sizeMB = 0});
  ExpectOneNotification(outcome);
  EXPECT_EQ(outcome.sizeMB, SPACE_UNKNOWN);
  EXPECT_EQ(outcome.exitCode, 1u);
  EXPECT_EQ(outcome.errorText, L"无法查询目标路径的可用空间\r\n媒介可能已被移除\r\n");
  EXPECT_EQ(outcome.error, RunError{RunErrorKind::kSpaceUnknown});
  EXPECT_FALSE(outcome.progress.writeStarted);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(TestRun, AStopBeforeTheWorkerLooksSkipsEveryPass) {
  WritePatternFile(dir.File("1.kst"), 0, 1);
  SetTestSize(1);
  TestSession.doVerify = true;
  // Prepared and then stopped at once, before the worker begins.
  PrepareRun();
  TestSession.progress.stopRequested = true;
  NotifyRecorder recorder;
  EXPECT_EQ(RunTest(&recorder), 0u);
  EXPECT_EQ(recorder.Messages(), std::vector<unsigned>{WM_TEST_NOTIFY});
  EXPECT_FALSE(CopyProgress().verifyStarted);
}

TEST_F(TestRun, RunsInADirectoryNamedWithCharactersOutsideTheBasicPlane) {
  // U+1F4BE and the CJK ideograph U+20000 of plane 2: two wchar_t each on Windows.
  const std::string target = dir.File("\U0001F4BE \U00020000");
  // FsPath is used since these names need more than one wchar_t each on Windows.
  std::filesystem::create_directory(FsPath(target));
  ResetSession(WideFromUtf8(target));
  const RunOutcome outcome = RunWithWorker({.sizeMB = 2});
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_EQ(outcome.progress.okSectors, 2u * 2048);
  EXPECT_EQ(FileSize(PathIn(target, "1.kst")), 2 * MB);
  ASSERT_EQ(MeasureTestFiles(), 2u);
  EXPECT_TRUE(FindTestFiles());
}

#ifndef _WIN32
// Linux names are bytes, line breaks and bytes that are no UTF-8 among them.
TEST_F(TestRun, RunsInADirectoryWhoseNameHasBlanksNonAsciiALineBreakAndBytesNotUtf8) {
  // The session gets the wide form of this name, and the file must still land in this very
  // directory, so the name has to survive that conversion.
  const std::string target = dir.File("U盘 测试\n\xff\xfe");
  std::filesystem::create_directory(target);
  ResetSession(WideFromUtf8(target));
  const RunOutcome outcome = RunWithWorker({.sizeMB = 2});
  EXPECT_EQ(outcome.errorText, std::nullopt);
  EXPECT_EQ(outcome.progress.okSectors, 2u * 2048);
  EXPECT_EQ(FileSize(target + "/1.kst"), 2 * MB);
}
#endif
