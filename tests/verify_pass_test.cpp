/*
 * Tests of the verify pass. Each test writes pattern files named 1.kst, 2.kst and so on into a
 * scratch directory, spoils them in one way, and then runs either a verify-only run through the
 * real worker or the pass alone through RunPass. The tests then compare the sector counts, the
 * first error, the error text, the error's facts and the exit code. All of them work on the shared
 * TestSession, which is set up again with ResetSession before each run.
 */
#include "engine/verify_pass.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/pattern.h"
#include "engine/run_driver.h"
#include "engine/session.h"
#include "platform/file.h"
#include "platform/transfer_queue.h"
#include "tests/support/file_holder.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sector_counts.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr uint64_t MB = 1048576;

// Copies the sector at absolute `from` over the sector at byte `to` of `path`.
void CopyPatternSector(const std::string& path, uint64_t to, uint64_t from) {
  // This fills the I/O buffer with the pattern meant for absolute offset `from` and writes its
  // first 512 bytes at `to`. The sector at `to` then carries another offset's data.
  FillPattern(from);
  PatchFile(path, to, TestSession.ioBuffer->sectors, 512);
}

// The first-language text for a set that holds `found` MiB where `expected` were wanted. It is
// used both for too little data and for too much.
std::wstring MissingData(uint64_t expected, uint64_t found) {
  return L"错误: 预期 " + std::to_wstring(expected) + L" MByte 的测试数据\r\n只找到了 " +
         std::to_wstring(found) + L" \r\n文件系统可能已损坏\r\n或另一进程删除了一些测试用文件\r\n";
}

// The expected open failure for file `name`: its full path, the system's text for `code`, and the
// number itself.
std::wstring OpenError(const ScratchDir& d, const char* name, unsigned code) {
  return L"无法打开文件 '" + d.WideFile(name) + L"'\r\n(" + SystemText(code) + L" Code " +
         std::to_wstring(code) + L")\r\n";
}

// One row of the damage table. Every row starts from 1.kst holding 3 MiB of pattern and is changed
// by `make`.
struct DamageCase {
  const char* name;
  std::function<void(const ScratchDir&)> make;  // on top of 1.kst holding 3 MiB from offset 0
  uint64_t sizeMB;
  SectorCounts counts;
  // This is unset when the pass should see no damage. Its offset is absolute across the whole set,
  // not within one file.
  std::optional<FirstError> firstError;
  std::function<std::wstring(const ScratchDir&)> error;  // none: the pass returned
  std::optional<RunError> fault = std::nullopt;          // the error's facts
};

class VerifyPassTest : public testing::Test {
 protected:
  // The tests set fields of the shared session directly, so it is put back after each one.
  void TearDown() override { ResetSession(); }

  // A verify-only run over a set made by `make`, through the real worker.
  RunOutcome Verify(const ScratchDir& d, uint64_t sizeMB) {
    ResetSession(d.widePath());
    return RunWithWorker({.doWrite = false, .sizeMB = sizeMB});
  }
};

}  // namespace

TEST_F(VerifyPassTest, FindsEachKindOfDamageAndEachFault) {
  // Words are 8 bytes, so this is byte 56 of the fourth sector of the second MiB.
  const uint64_t flipWord = MB + 3 * 512 + 7 * 8;  // word 7 of sector 3 of the second MiB
  const uint64_t flipExpected = PatternWordAt(MB + 3 * 512, 7);
  const uint64_t secondFileWord2 = PatternWordAt(2 * MB, 2);
  auto sole = [](const char* name) {
    return [name](const ScratchDir& d) { std::filesystem::remove(d.File(name)); };
  };
  const DamageCase cases[] = {
      {"intact", [](const ScratchDir&) {}, 3, {6144, 0, 0, 0, 0}, std::nullopt, nullptr},
      {"one flipped bit",
       [=](const ScratchDir& d) { FlipBits(d.File("1.kst"), flipWord + 2, 0x10); },
       3,
       {6143, 0, 1, 0, 0},
       FirstError{flipWord, flipExpected, flipExpected ^ (0x10ull << 16)},
       nullptr},
      {"eight flipped bits",
       [=](const ScratchDir& d) { FlipBits(d.File("1.kst"), flipWord, 0xFF); },
       3,
       {6143, 0, 0, 1, 0},
       FirstError{flipWord, flipExpected, flipExpected ^ 0xFF},
       nullptr},
      {"another offset's sector",
       [](const ScratchDir& d) { CopyPatternSector(d.File("1.kst"), 2 * MB, 0); },
       3,
       {6143, 1, 0, 0, 1},
       FirstError{2 * MB, 2 * MB, 0},
       nullptr},
      {"three copies of two foreign sectors",
       [](const ScratchDir& d) {
         // Three sectors are replaced with copies taken from only two source offsets, 0 and 512.
         // That gives the 3 and the 2 in this row's counts.
         CopyPatternSector(d.File("1.kst"), 2 * MB, 0);
         CopyPatternSector(d.File("1.kst"), 2 * MB + 512, 0);
         CopyPatternSector(d.File("1.kst"), 2 * MB + 1024, 512);
       },
       3,
       {6141, 3, 0, 0, 2},
       FirstError{2 * MB, 2 * MB, 0},
       nullptr},
      {"a zeroed sector",
       [](const ScratchDir& d) {
         // The first sector's expected first word is 512. The all-zero data makes that word read
         // 0, and eight or more flipped bits count in the same field as eight flipped bits.
         const char zeros[512] = {};
         PatchFile(d.File("1.kst"), 512, zeros, 512);
       },
       3,
       {6143, 0, 0, 1, 0},
       FirstError{512, 512, 0},
       nullptr},
      {"damage in the second file keeps the absolute offset",
       [](const ScratchDir& d) {
         // Here 1.kst keeps the first 2 MiB and 2.kst carries the third. Byte 16 of 2.kst is word
         // 2, so it is reported at offset 2 MiB + 16.
         std::filesystem::resize_file(d.File("1.kst"), 2 * MB);
         WritePatternFile(d.File("2.kst"), 2 * MB, 1);
         FlipBits(d.File("2.kst"), 16, 0x01);
       },
       3,
       {6143, 0, 1, 0, 0},
       FirstError{2 * MB + 16, secondFileWord2, secondFileWord2 ^ 1},
       nullptr},
      {"an empty file in the middle",
       [](const ScratchDir& d) {
         // The empty 2.kst is passed over without an error, and 3.kst still supplies the third
         // MiB, so all 6144 sectors are verified.
         std::filesystem::resize_file(d.File("1.kst"), 2 * MB);
         MakeSparseFile(d.File("2.kst"), 0);
         WritePatternFile(d.File("3.kst"), 2 * MB, 1);
       },
       3,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       nullptr},
      {"a file beyond a gap is never read",
       [](const ScratchDir& d) { WritePatternFile(d.File("3.kst"), 3 * MB, 1); },
       3,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       nullptr},
      {"a missing file",
       sole("1.kst"),
       3,
       {0, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir&) { return MissingData(3, 0); },
       RunError{RunErrorKind::kMissingData, 1}},
      {"a missing second file",
       [](const ScratchDir& d) { std::filesystem::resize_file(d.File("1.kst"), 2 * MB); },
       3,
       {4096, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir&) { return MissingData(3, 2); },
       RunError{RunErrorKind::kMissingData, 2}},
      {"an extra file",
       [](const ScratchDir& d) { WritePatternFile(d.File("2.kst"), 3 * MB, 1); },
       3,
       {8192, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir&) { return MissingData(3, 4); },
       RunError{RunErrorKind::kMissingData, 3}},
      {"a size that is not a whole MiB",
       [](const ScratchDir& d) { std::filesystem::resize_file(d.File("1.kst"), 3 * MB + 100); },
       3,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir& d) {
         // All three whole MiB are counted before the 100 stray bytes end the pass with the size
         // error.
         return L"错误: 文件 '" + d.WideFile("1.kst") +
                L"' 的大小不是 1048576 Byte 的倍数\r\n文件系统可能已损坏\r\n";
       },
       RunError{RunErrorKind::kSize, 1}},
      {"a directory named 2.kst",
       [](const ScratchDir& d) { std::filesystem::create_directory(d.File("2.kst")); },
       3,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir& d) { return OpenError(d, "2.kst", kErrorIsDirectory); },
       RunError{RunErrorKind::kOpen, 2, std::nullopt, kErrorIsDirectory}},
#ifndef _WIN32
      // Wine makes neither: its links are refused, and Windows has no pipes in directories.
      {"a pipe named 2.kst",
       [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.File("2.kst").c_str(), 0644), 0); },
       3,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir& d) { return OpenError(d, "2.kst", kErrorNotPlainFile); },
       RunError{RunErrorKind::kOpen, 2, std::nullopt, kErrorNotPlainFile}},
      {"a symbolic link named 2.kst",
       [](const ScratchDir& d) {
         // The link's target holds valid data, but the link itself is refused when it is opened.
         WritePatternFile(d.File("data"), 3 * MB, 1);
         std::filesystem::create_symlink(d.File("data"), d.File("2.kst"));
       },
       4,
       {6144, 0, 0, 0, 0},
       std::nullopt,
       [](const ScratchDir& d) { return OpenError(d, "2.kst", kErrorSymbolicLink); },
       RunError{RunErrorKind::kOpen, 2, std::nullopt, kErrorSymbolicLink}},
#endif
  };
  // Every row gets a fresh directory, so no row sees another row's files.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    WritePatternFile(d.File("1.kst"), 0, 3);
    c.make(d);
    const RunOutcome outcome = Verify(d, c.sizeMB);
    // Exactly one notification is posted, whether or not the pass fails.
    EXPECT_EQ(outcome.messages, std::vector<unsigned>{WM_TEST_NOTIFY});
    EXPECT_EQ(CountsOf(outcome.progress), c.counts);
    EXPECT_EQ(outcome.progress.firstErrorSeen, c.firstError.has_value());
    // The details are compared only when both sides agree that there is an error. A wrong flag is
    // then reported once, by the check above, and not again through fields that were never set.
    if (c.firstError && outcome.progress.firstErrorSeen) {
      EXPECT_EQ(outcome.progress.firstError.offset, c.firstError->offset);
      EXPECT_EQ(outcome.progress.firstError.expected, c.firstError->expected);
      EXPECT_EQ(outcome.progress.firstError.found, c.firstError->found);
    }
    EXPECT_EQ(outcome.errorText, c.error ? std::optional(c.error(d)) : std::nullopt);
    EXPECT_EQ(outcome.error, c.fault);
    // The exit code is 1 exactly when the row expects error text.
    EXPECT_EQ(outcome.exitCode, c.error ? 1u : 0u);
    // A verify-only run starts and finishes the verify pass and never starts a write pass.
    EXPECT_TRUE(outcome.progress.verifyStarted);
    EXPECT_FALSE(outcome.progress.verifying);
    EXPECT_FALSE(outcome.progress.writeStarted);
  }
}

TEST_F(VerifyPassTest, AFileHeldByAnotherProcessCannotBeOpened) {
  ScratchDir d;
  WritePatternFile(d.File("1.kst"), 0, 2);
  // While another process keeps 1.kst open, opening it fails as busy. Only the single notification
  // is posted.
  OtherProcessHoldingFile holder(d.File("1.kst"));
  const RunOutcome outcome = Verify(d, 2);
  EXPECT_EQ(outcome.errorText, OpenError(d, "1.kst", kErrorBusy));
  EXPECT_EQ(outcome.messages.size(), 1u);
}

// A read whose wait failed may still land in the pass's buffers: the pass ends with the read's
// error, as the program's own, and counts nothing against the medium.
TEST_F(VerifyPassTest, AReadWhoseWaitFailedEndsThePassAndCountsNothing) {
  ScratchDir d;
  WritePatternFile(d.File("1.kst"), 0, 2);
  ResetSession(d.widePath());
  // From here on, every wait on a queued transfer fails. The first read of file 1 therefore fails
  // with an I/O error.
  TransferQueue::SetModeForTesting(TransferQueue::TestMode::kWaitsFail);
  const RunOutcome outcome = RunWithWorker({.doWrite = false, .sizeMB = 2});
  EXPECT_EQ(outcome.error, (RunError{RunErrorKind::kRead, 1, 0, kErrorIo}));
  EXPECT_EQ(outcome.progress.verifiedMB, 0u);
  EXPECT_EQ(outcome.progress.unreadableSectors, 0u);
  EXPECT_FALSE(outcome.progress.DamageFound());
}

TEST_F(VerifyPassTest, NoFileAndNothingExpectedIsNoError) {
  ScratchDir d;
  ResetSession(d.widePath());
  TestSession.sizeMB = 0;  // a run's size 0 is resolved before the pass; a pass may still see it
  // The pass returns its error text, and no text means it ended without an error.
  EXPECT_EQ(RunPass(VerifyPass), std::nullopt);
  EXPECT_EQ(CopyProgress().verifiedMB, 0u);
}

TEST_F(VerifyPassTest, MessagesInTheSecondLanguage) {
  ScratchDir d;
  WritePatternFile(d.File("1.kst"), 0, 1);
  std::filesystem::create_directory(d.File("2.kst"));
  ResetSession(d.widePath());
  // Language 1 switches every message to the second language.
  Language = 1;
  TestSession.sizeMB = 1;
  EXPECT_EQ(RunPass(VerifyPass), L"無法打開檔案 '" + d.WideFile("2.kst") + L"'.\r\n(" +
                                     SystemText(kErrorIsDirectory) + L" Code " +
                                     std::to_wstring(kErrorIsDirectory) + L")\r\n");
  // With the directory gone, the next pass reaches the size check. It finds 1 MiB where 5 are
  // wanted.
  std::filesystem::remove(d.File("2.kst"));
  TestSession.sizeMB = 5;
  EXPECT_EQ(RunPass(VerifyPass),
            L"錯誤：預期 5 MByte 的測試數據\r\n只找到了 1 \r\n檔案系統可能已損壞\r\n"
            L"或另一進程删除了一些測試用檔案\r\n");
}

TEST_F(VerifyPassTest, EachPassStartsFromZero) {
  ScratchDir d;
  WritePatternFile(d.File("1.kst"), 0, 2);
  ResetSession(d.widePath());
  TestSession.sizeMB = 2;
  // What an earlier pass found.
  TestSession.progress.corruptedSectors = 5;
  TestSession.progress.firstErrorSeen = true;
  ASSERT_TRUE(TestSession.aliasMap.Insert(512));
  TestSession.progress.aliasedOffsets = 1;
  EXPECT_EQ(RunPass(VerifyPass), std::nullopt);
  const TestProgress p = CopyProgress();
  // 4096 sectors is exactly the 2 MiB written, so nothing from the earlier pass is carried over.
  EXPECT_EQ(CountsOf(p), (SectorCounts{4096, 0, 0, 0, 0}));
  EXPECT_FALSE(p.firstErrorSeen);
  EXPECT_EQ(TestSession.aliasMap.Count(), 0u);
  EXPECT_EQ(p.verifiedMB, 2u);
}

TEST_F(VerifyPassTest, TellsWhetherTheMediumAnsweredTheReads) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  // The build's disk is read by its kernel driver; on a memory file system no medium answers.
  const ScratchDir disk;
  const ScratchDir memory(kMemoryFileSystem);
  const struct {
    const ScratchDir& dir;
    bool fromMedium;
  } cases[] = {{disk, true}, {memory, false}};
  // The same 2 MiB of pattern is written and verified on each file system. Only the answer to
  // whether the medium was read may differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir.path());
    WritePatternFile(c.dir.File("1.kst"), 0, 2);
    const RunOutcome outcome = Verify(c.dir, 2);
    ExpectEverySectorOk(outcome.progress, 2);
    EXPECT_EQ(outcome.progress.readsFromMedium, c.fromMedium);
  }
}
