// Whole runs on a fake medium (tests/support/fake_medium.h): one that is sound, one that keeps
// less than it claims (wrapping around or dropping what lies past its real size), one that
// flips bits, one that fails reads or writes in a range, and one that disconnects in the middle
// of a pass. Every run goes through the real worker and ends with exactly one notification.
#include "tests/support/fake_medium.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/kst_file_name.h"
#include "engine/run_driver.h"
#include "engine/session.h"
#include "engine/transfer_buffers.h"
#include "engine/write_pass.h"
#include "engine/write_size.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/transfer_queue.h"
#include "results/completion.h"
#include "tests/support/loop_medium.h"
#include "tests/support/pattern_files.h"
#include "tests/support/predicted_counts.h"
#include "tests/support/sector_counts.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr uint64_t MB = 1048576;
const std::vector<unsigned> kOneNotification = {WM_TEST_NOTIFY};
// Far longer than any of these runs takes, even under ThreadSanitizer.
constexpr std::chrono::seconds kRunLimit{300};

unsigned long long ULL(uint64_t value) { return value; }

// The line that follows every error the system reported.
std::wstring SystemErrorTail(unsigned code) {
  return L"\r\n(" + SystemText(code) + L" Code " + std::to_wstring(code) + L")\r\n";
}

std::wstring WriteErrorText(const std::string& file, uint64_t offset) {
  return Format(L"无法写入文件 '%ls', 偏移 0x%llx\r\n仍然可以验证到目前为止写入的测试数据",
                WideFromUtf8(file).c_str(), ULL(offset)) +
         SystemErrorTail(EIO);
}

std::wstring ReadErrorText(const std::string& file, uint64_t offset) {
  return Format(L"无法读取文件 '%ls', 偏移 0x%llx", WideFromUtf8(file).c_str(), ULL(offset)) +
         SystemErrorTail(EIO);
}

const std::wstring kMediumGoneText =
    L"媒介已停止响应, 测试已结束\r\n媒介可能已被移除或已失效, 没有数据写入其他位置\r\n";

std::wstring Warning() {
  const FixedText<kWarningChars> warning = CopyWarningText();
  return warning.Get() ? warning.Get() : L"";
}

// What the progress dialog's result box holds once it has handled the run's notification.
std::wstring FinalText() { return EndOfRun().finalText; }

const std::wstring kCompletionText =
    L"测试已完成,没有发现错误.\r\n现在可以删除测试用文件 *.kst 或再次进行测试\r\n";
const std::wstring kReportHeading = L"媒介可能有问题\r\n";

bool StartsWith(const std::wstring& text, const std::wstring& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The files this process holds open inside `directory`.
std::vector<std::string> OpenFilesInside(const std::string& directory) {
  std::vector<std::string> inside;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target.rfind(directory + "/", 0) == 0 || target == directory) inside.push_back(target);
  }
  return inside;
}

// Every way the transfer queue can move the blocks.
const std::pair<TransferQueue::TestMode, const char*> kTransferModes[] = {
    {TransferQueue::TestMode::kAsBuilt, "transfers as built"},
    {TransferQueue::TestMode::kWithoutKernelReads, "reads without io_uring, as where refused"},
    {TransferQueue::TestMode::kOneAtATime, "one transfer at a time"},
    {TransferQueue::TestMode::kNewestFirst, "the newest transfer first"},
};

class FakeMediumRun : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override { ResetSession(); }

  // Makes a fresh fake medium and aims the session at its file system.
  static bool Prepare(FakeMedium& medium, const FakeMedium::Options& options) {
    if (!medium.Attach(options)) return false;
    ResetSession(medium.wideRoot());
    return true;
  }

  // RunWithWorker, but a run that has not ended within kRunLimit fails the test and has its
  // medium pulled, so that its transfers fail and the worker ends.
  static RunOutcome Run(FakeMedium& medium, const RunOptions& options,
                        const std::function<void()>& whileRunning = {}) {
    std::future<RunOutcome> outcome = std::async(std::launch::async, [&options, &whileRunning] {
      return RunWithWorker(options, whileRunning);
    });
    if (outcome.wait_for(kRunLimit) != std::future_status::ready) {
      ADD_FAILURE() << "the run did not end within " << kRunLimit.count() << " s";
      medium.Abort();
    }
    RunOutcome result = outcome.get();
    EXPECT_EQ(OpenFilesInside(medium.root()), std::vector<std::string>{})
        << "the run left files open on the medium";
    return result;
  }

  // Writes and verifies `sizeMB` MByte on a medium that is still sound.
  static void WriteSoundData(FakeMedium& medium, uint64_t sizeMB) {
    const RunOutcome written = Run(medium, {.sizeMB = sizeMB});
    ASSERT_EQ(written.exitCode, 0u);
    ASSERT_EQ(written.errorText, std::nullopt);
    ASSERT_EQ(written.progress.okSectors, sizeMB * kSectorsPerBlock);
  }

  // Where the data of test file 1 lies on the medium; it must lie in one piece of at least
  // `bytes` bytes.
  static std::optional<uint64_t> DataStart(const FakeMedium& medium, uint64_t bytes) {
    FileExtent extent;
    if (!FirstExtent(medium.TestFile(1), &extent)) return std::nullopt;
    EXPECT_EQ(extent.logical, 0u);
    EXPECT_GE(extent.length, bytes) << "the test data is not in one piece";
    if (extent.logical != 0 || extent.length < bytes) return std::nullopt;
    return extent.physical;
  }
};

}  // namespace

// In every transfer mode. Over all free space, with the newest writes first, the writes after
// the last one that fits take its room first, and the medium must still be filled to its last
// whole MByte.
TEST_F(FakeMediumRun, ASoundMediumPassesWithTheCompletionText) {
  for (const auto& [mode, name] : kTransferModes)
    for (uint64_t sizeMB : {0, 8}) {
      SCOPED_TRACE(std::string(name) + (sizeMB ? ", a given size" : ", all free space"));
      FakeMedium medium;
      ASSERT_TRUE(Prepare(medium, {.claimedMB = 32}));
      TransferQueue::SetModeForTesting(mode);
      const uint64_t freeMB = medium.FreeBytes() / MB;

      const RunOutcome outcome = Run(medium, {.sizeMB = sizeMB});
      EXPECT_EQ(outcome.messages, kOneNotification);
      EXPECT_EQ(outcome.exitCode, 0u);
      EXPECT_EQ(outcome.errorText, std::nullopt);
      if (sizeMB) {
        EXPECT_EQ(outcome.sizeMB, sizeMB);
      } else {
        ASSERT_LE(outcome.sizeMB, freeMB);
        EXPECT_LE(freeMB - outcome.sizeMB, EarlyFullToleranceMB(freeMB));
        EXPECT_LT(medium.FreeBytes(), MB) << "a whole MByte was left untested";
      }
      EXPECT_EQ(outcome.progress.writtenMB, outcome.sizeMB);
      ExpectEverySectorOk(outcome.progress, outcome.sizeMB);
      const std::wstring text = FinalText();
      EXPECT_TRUE(StartsWith(text, Warning() + kCompletionText + L"写入速度: ")) << text;
    }
}

TEST_F(FakeMediumRun, AMediumThatWrapsAroundIsReportedAsOverwritten) {
  // Claims four times what it holds: every byte past 16 MiB lands on one below.
  constexpr uint64_t kRealMB = 16;
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium, {.claimedMB = 64, .realMB = kRealMB}));

  const RunOutcome outcome = Run(medium, {});
  EXPECT_EQ(outcome.messages, kOneNotification);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_EQ(outcome.errorText, std::nullopt);
  const TestProgress& p = outcome.progress;
  ASSERT_GT(outcome.sizeMB, 3 * kRealMB);
  EXPECT_EQ(p.writtenMB, outcome.sizeMB);
  EXPECT_EQ(p.verifiedMB, outcome.sizeMB);
  EXPECT_EQ(p.okSectors + p.overwrittenSectors + p.slightlyChangedSectors + p.corruptedSectors,
            outcome.sizeMB * kSectorsPerBlock);
  // Each place on the real medium keeps the last sector written there. Mostly that is a sector
  // of test data, which reads back intact, while the two or three other sectors of the file
  // that share its place read back its data. The file system wrote a few of its own records (in its
  // first 40 KiB) again after the test data; the sectors that share their places read back
  // corrupted.
  constexpr uint64_t kRecordSectors = 40 * 1024 / kSectorBytes;
  const uint64_t realSectors = kRealMB * kSectorsPerBlock;
  EXPECT_LE(p.okSectors, realSectors);
  EXPECT_GE(p.okSectors, realSectors - kRecordSectors);
  EXPECT_EQ(p.aliasedOffsets, p.okSectors);
  EXPECT_LE(p.corruptedSectors, 4 * kRecordSectors);
  EXPECT_EQ(p.slightlyChangedSectors, 0u);
  EXPECT_GE(p.overwrittenSectors,
            (outcome.sizeMB - kRealMB) * kSectorsPerBlock - 4 * kRecordSectors);
  EXPECT_TRUE(p.firstErrorSeen);

  const std::wstring text = FinalText();
  EXPECT_TRUE(StartsWith(text, Warning() + kReportHeading)) << text;
  EXPECT_NE(text.find(L" 覆盖 (" + std::to_wstring(p.overwrittenSectors) + L" 扇区en)"),
            std::wstring::npos)
      << text;
  EXPECT_EQ(text.find(L"没有发现错误"), std::wstring::npos) << text;
}

TEST_F(FakeMediumRun, WritesDroppedPastTheRealSizeReadBackAsCorrupted) {
  constexpr uint64_t kRealMB = 16;
  const struct {
    const char* name;
    FakeMedium::Storage storage;
    uint64_t found;
  } cases[] = {
      {"reading zeros", FakeMedium::Storage::kDropReadZeros, 0},
      {"reading ones", FakeMedium::Storage::kDropReadOnes, ~uint64_t{0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(Prepare(medium, {.claimedMB = 64, .realMB = kRealMB, .storage = c.storage}));

    const RunOutcome outcome = Run(medium, {});
    EXPECT_EQ(outcome.messages, kOneNotification);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    ASSERT_GT(outcome.sizeMB, 3 * kRealMB);
    const std::optional<uint64_t> start = DataStart(medium, outcome.sizeMB * MB);
    ASSERT_TRUE(start);
    // The offset in the test data of the first byte past the real size.
    const uint64_t lost = kRealMB * MB - *start;

    const TestProgress& p = outcome.progress;
    EXPECT_EQ(p.verifiedMB, outcome.sizeMB);
    EXPECT_EQ(p.okSectors, lost / kSectorBytes);
    EXPECT_EQ(p.corruptedSectors, (outcome.sizeMB * MB - lost) / kSectorBytes);
    EXPECT_EQ(p.overwrittenSectors + p.slightlyChangedSectors + p.aliasedOffsets, 0u);
    ASSERT_TRUE(p.firstErrorSeen);
    EXPECT_EQ(p.firstError.offset, lost);
    EXPECT_EQ(p.firstError.expected, PatternWordAt(lost, 0));
    EXPECT_EQ(p.firstError.found, c.found);

    const std::wstring text = FinalText();
    EXPECT_TRUE(StartsWith(text, Warning() + kReportHeading)) << text;
    EXPECT_EQ(text.find(L"没有发现错误"), std::wstring::npos) << text;
  }
}

TEST_F(FakeMediumRun, FlippedBitsAreSortedByTheirNumber) {
  constexpr uint64_t kSizeMB = 4;
  constexpr uint64_t kSector = MB + 37 * kSectorBytes;  // an offset in the test data
  struct Flip {
    unsigned byte;  // in the sector
    uint8_t mask;
  };
  const struct {
    const char* name;
    std::vector<Flip> flips;  // the first one in the sector's first wrong word
    uint64_t slightlyChanged, corrupted;
  } cases[] = {
      {"one bit", {{17, 0x10}}, 1, 0},
      {"seven bits", {{40, 0x01}, {41, 0x06}, {300, 0x0F}}, 1, 0},
      {"eight bits", {{40, 0x01}, {41, 0x06}, {300, 0x0F}, {511, 0x80}}, 0, 1},
  };
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium, {.claimedMB = 32}));
  ASSERT_NO_FATAL_FAILURE(WriteSoundData(medium, kSizeMB));
  const std::vector<MediumRange> at = MediumRangesOf(medium, kSector, kSector + kSectorBytes);
  ASSERT_EQ(at.size(), 1u);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned word = c.flips[0].byte / 8;
    const uint64_t expected = PatternWordAt(kSector, word);
    uint64_t found = expected;
    std::string commands = "clear";
    for (const Flip& flip : c.flips) {
      commands +=
          "\nflip " + std::to_string(at[0].start + flip.byte) + " " + std::to_string(flip.mask);
      if (flip.byte / 8 == word) found ^= uint64_t{flip.mask} << (8 * (flip.byte % 8));
    }
    ASSERT_TRUE(medium.Control(commands));

    const RunOutcome outcome = Run(medium, {.doWrite = false, .sizeMB = kSizeMB});
    EXPECT_EQ(outcome.messages, kOneNotification);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    const TestProgress& p = outcome.progress;
    EXPECT_EQ(p.verifiedMB, kSizeMB);
    EXPECT_EQ(p.okSectors, kSizeMB * kSectorsPerBlock - 1);
    EXPECT_EQ(p.slightlyChangedSectors, c.slightlyChanged);
    EXPECT_EQ(p.corruptedSectors, c.corrupted);
    EXPECT_EQ(p.overwrittenSectors + p.aliasedOffsets, 0u);
    ASSERT_TRUE(p.firstErrorSeen);
    EXPECT_EQ(p.firstError.offset, kSector + 8 * word);
    EXPECT_EQ(p.firstError.expected, expected);
    EXPECT_EQ(p.firstError.found, found);
  }
}

// Test data made unreadable on the medium, in ranges of the data, then verified: every other
// sector is checked, the unreadable ones are counted as the medium's model predicts, the first
// read error heads the report, and the medium is damaged.
TEST_F(FakeMediumRun, UnreadableSectorsAreCountedAndEverythingElseIsChecked) {
  struct DataRange {
    uint64_t start, end;  // bytes of test data
  };
  const struct {
    const char* name;
    uint64_t sizeMB;
    std::vector<DataRange> unreadable;
    std::vector<uint64_t> flips;  // offsets of test data whose lowest bit is inverted
  } cases[] = {
      {"one sector", 6, {{2 * MB + 600 * 1024 + 512, 2 * MB + 600 * 1024 + 1024}}, {}},
      {"2 MiB in the middle of a test file", 12, {{5 * MB + 4096, 7 * MB + 4096}}, {}},
      {"two regions", 12, {{MB + 512, MB + 8192}, {9 * MB, 10 * MB + 100 * 512}}, {}},
      {"flips after a region",
       12,
       {{3 * MB, 5 * MB}},
       {5 * MB + 8, 7 * MB + 3000, 11 * MB + 1048000}},
      {"across the boundary of two test files", 1026, {{1023 * MB + 12288, 1024 * MB + 20480}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(Prepare(medium, {.claimedMB = c.sizeMB + 32}));
    ASSERT_NO_FATAL_FAILURE(WriteSoundData(medium, c.sizeMB));
    std::string commands = "clear";
    for (uint64_t flip : c.flips) {
      const std::vector<MediumRange> at =
          MediumRangesOf(medium, flip / 512 * 512, flip / 512 * 512 + 512);
      ASSERT_EQ(at.size(), 1u);
      commands += "\nflip " + std::to_string(at[0].start + flip % 512) + " 1";
    }
    ASSERT_TRUE(medium.Control(commands));
    std::vector<MediumRange> failing;
    for (const DataRange& range : c.unreadable) {
      for (const MediumRange& part : MediumRangesOf(medium, range.start, range.end)) {
        failing.push_back(part);
      }
    }
    const std::optional<TestProgress> expected = PredictVerify(medium, c.sizeMB, failing);
    ASSERT_TRUE(expected);
    ResetSession(medium.wideRoot());  // the prediction used the session
    for (const MediumRange& range : failing) {
      commands += "\nread-error " + std::to_string(range.start) + " " + std::to_string(range.end);
    }
    ASSERT_TRUE(medium.Control(commands));

    // With reads in flight, however they end, and one at a time alike: the same counts, first
    // error and fault.
    for (const auto& [mode, name] : kTransferModes) {
      SCOPED_TRACE(name);
      TransferQueue::SetModeForTesting(mode);
      const RunOutcome outcome = Run(medium, {.doWrite = false, .sizeMB = c.sizeMB});
      EXPECT_EQ(outcome.messages, kOneNotification);
      EXPECT_EQ(outcome.errorText, std::nullopt);
      const TestProgress& p = outcome.progress;
      EXPECT_EQ(p.verifiedMB, c.sizeMB);
      EXPECT_EQ(CountsOf(p), CountsOf(*expected));
      EXPECT_EQ(p.unreadableSectors, expected->unreadableSectors);
      EXPECT_EQ(p.firstUnreadableOffset, expected->firstUnreadableOffset);
      EXPECT_EQ(p.firstErrorSeen, !c.flips.empty());
      if (!c.flips.empty()) {
        EXPECT_EQ(p.firstError.offset, c.flips[0] / 8 * 8);
      }

      const RunEnd end = EndOfRun();
      EXPECT_EQ(end.outcome, Outcome::kDamaged);
      const uint64_t first = p.firstUnreadableOffset;
      const uint64_t number = first / TEST_FILE_SIZE + 1;
      const uint64_t inFile = first % TEST_FILE_SIZE;
      EXPECT_EQ(end.error, (RunError{RunErrorKind::kRead, number, inFile, EIO}));
      EXPECT_TRUE(StartsWith(end.finalText, ReadErrorText(medium.TestFile(number), inFile) +
                                                Warning() + kReportHeading))
          << end.finalText;
    }
  }
}

// An endless verify ends after the pass that found an unreadable sector, as after a wrong bit.
TEST_F(FakeMediumRun, AnEndlessVerifyEndsAfterThePassThatFoundAnUnreadableSector) {
  constexpr uint64_t kSizeMB = 4;
  constexpr uint64_t kUnreadable = 3 * MB + 7 * kSectorBytes;  // an offset of test data
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium, {.claimedMB = 32}));
  ASSERT_NO_FATAL_FAILURE(WriteSoundData(medium, kSizeMB));
  const std::vector<MediumRange> at =
      MediumRangesOf(medium, kUnreadable, kUnreadable + kSectorBytes);
  ASSERT_EQ(at.size(), 1u);
  ASSERT_TRUE(medium.Control("read-error " + std::to_string(at[0].start) + " " +
                             std::to_string(at[0].end)));

  const RunOutcome outcome = Run(medium, {.doWrite = false, .endless = true, .sizeMB = kSizeMB});
  EXPECT_EQ(outcome.messages, kOneNotification);
  EXPECT_EQ(outcome.progress.verifiedMB, kSizeMB);
  EXPECT_EQ(outcome.progress.unreadableSectors, 1u);
  EXPECT_EQ(outcome.progress.firstUnreadableOffset, kUnreadable);
  EXPECT_EQ(EndOfRun().outcome, Outcome::kDamaged);
}

// Through the file cache a sector that fails takes the whole stretch the cache reads with it
// (a page or more); nothing else is lost.
TEST_F(FakeMediumRun, ThroughTheFileCacheAnUnreadableSectorTakesItsStretch) {
  constexpr uint64_t kSizeMB = 6;
  constexpr uint64_t kFailing = 2 * MB + 600 * 1024 + 512;  // an offset of test data
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium, {.claimedMB = 32}));
  ASSERT_NO_FATAL_FAILURE(WriteSoundData(medium, kSizeMB));
  const std::vector<MediumRange> at = MediumRangesOf(medium, kFailing, kFailing + kSectorBytes);
  ASSERT_EQ(at.size(), 1u);
  ASSERT_TRUE(medium.Control("read-error " + std::to_string(at[0].start) + " " +
                             std::to_string(at[0].end)));
  File::ForceCachedIoForTesting(true);

  const RunOutcome outcome = Run(medium, {.doWrite = false, .sizeMB = kSizeMB});
  const TestProgress& p = outcome.progress;
  EXPECT_EQ(p.verifiedMB, kSizeMB);
  EXPECT_EQ(p.okSectors + p.unreadableSectors, kSizeMB * kSectorsPerBlock);
  EXPECT_EQ(p.unreadableSectors % 8, 0u);
  EXPECT_LE(p.unreadableSectors, 256u);
  EXPECT_LE(p.firstUnreadableOffset, kFailing);
  EXPECT_GT(p.firstUnreadableOffset + p.unreadableSectors * kSectorBytes, kFailing);
  EXPECT_EQ(EndOfRun().outcome, Outcome::kDamaged);
}

// A sector of the medium that fails writes ends the write pass where it failed, as a medium that
// fills early does; what was written is verified, and the write error heads the result. With
// writes in flight, those after the failing one may have been written first: the file is cut
// back to the failure all the same.
TEST_F(FakeMediumRun, AWriteErrorEndsTheWritePassAndWhatWasWrittenIsVerified) {
  constexpr uint64_t kClaimedMB = 32;
  constexpr uint64_t kSizeMB = 20;
  // Positions on the medium, where some test data lands however the file system lays it out:
  // writes that end out of order leave gaps of some MiB between its pieces.
  constexpr uint64_t kFailingFrom = 4 * MB + 5 * kSectorBytes;
  constexpr uint64_t kFailingTo = 16 * MB;
  struct Case {
    const char* name;
    bool cached;
    TransferQueue::TestMode mode;
    unsigned writeMB = 0;  // the size of every write; 0: as the medium's speed makes it
  };
  for (const Case& c : {
           Case{"past the file cache", false, TransferQueue::TestMode::kAsBuilt},
           Case{"past the file cache, newest writes first", false,
                TransferQueue::TestMode::kNewestFirst},
           Case{"past the file cache, writes of 16 MByte", false, TransferQueue::TestMode::kAsBuilt,
                16},
           Case{"through the file cache", true, TransferQueue::TestMode::kAsBuilt},
       }) {
    SCOPED_TRACE(c.name);
    const bool cached = c.cached;
    FakeMedium medium;
    ASSERT_TRUE(Prepare(medium, {.claimedMB = kClaimedMB}));
    File::ForceCachedIoForTesting(cached);
    TransferQueue::SetModeForTesting(c.mode);
    WriteSize::ForceForTesting(c.writeMB);
    ASSERT_TRUE(medium.Control("write-error " + std::to_string(kFailingFrom) + " " +
                               std::to_string(kFailingTo)));

    const RunOutcome outcome = Run(medium, {.sizeMB = kSizeMB});
    EXPECT_EQ(outcome.messages, kOneNotification);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    const TestProgress& p = outcome.progress;
    EXPECT_TRUE(p.writeFailed);
    EXPECT_EQ(p.verifiedMB, p.writtenMB);
    EXPECT_EQ(outcome.sizeMB, p.writtenMB);
    const RunEnd end = EndOfRun();
    EXPECT_EQ(end.outcome, Outcome::kDamaged);
    EXPECT_TRUE(end.view.Highlighted());
    if (cached) {
      // Every write went to the cache; the medium refused the data when the file was synced,
      // and what it refused reads back as it was before.
      EXPECT_EQ(end.error, (RunError{RunErrorKind::kFlush, 1, std::nullopt, EIO}));
      EXPECT_TRUE(StartsWith(
          end.finalText, Format(L"无法完成文件 '%ls'", WideFromUtf8(medium.TestFile(1)).c_str()) +
                             SystemErrorTail(EIO)))
          << end.finalText;
      EXPECT_EQ(p.writtenMB, kSizeMB);
      EXPECT_GT(p.corruptedSectors, 0u);
      EXPECT_EQ(p.okSectors + p.corruptedSectors, kSizeMB * kSectorsPerBlock);
      continue;
    }
    // The write of the MByte that was to hold the failing sector failed (where the file system
    // put it depends on the order the writes ended in); the file ends before it, and
    // everything before it reads back intact. A write of several MByte is made again one MByte
    // at a time, and where the file system puts those elsewhere they may all pass: the file then
    // ends after them, and the refusal, at the failed write's start, still heads the result.
    ASSERT_TRUE(end.error);
    ASSERT_TRUE(end.error->offset);
    const uint64_t block = *end.error->offset;
    EXPECT_EQ(end.error, (RunError{RunErrorKind::kWrite, 1, block, EIO}));
    EXPECT_LT(block, kSizeMB * MB);
    if (c.mode == TransferQueue::TestMode::kNewestFirst || c.writeMB > 1) {
      EXPECT_GE(p.writtenMB, block / MB);
    } else {
      EXPECT_EQ(p.writtenMB, block / MB);
    }
    EXPECT_EQ(FileSize(medium.TestFile(1)), p.writtenMB * MB);
    ExpectEverySectorOk(p, p.writtenMB);
    EXPECT_TRUE(StartsWith(end.finalText,
                           WriteErrorText(medium.TestFile(1), block) + Warning() + kReportHeading))
        << end.finalText;
  }
}

// Writes of several MByte find on a damaged medium what writes of one MByte find: a medium that
// drops what is written past its real size, has bits that change and sectors that cannot be
// read gives the same counts in each class, the same first error and the same first unreadable
// sector.
TEST_F(FakeMediumRun, ADamagedMediumGivesTheSameCountsWhateverTheWriteSize) {
  constexpr uint64_t kSizeMB = 28;
  std::optional<TestProgress> ofOneMByte;
  for (unsigned writeMB : {1u, 4u, 16u}) {
    SCOPED_TRACE(testing::Message() << "writes of " << writeMB << " MByte");
    FakeMedium medium;
    ASSERT_TRUE(Prepare(
        medium, {.claimedMB = 32, .realMB = 24, .storage = FakeMedium::Storage::kDropReadZeros}));
    WriteSize::ForceForTesting(writeMB);
    ASSERT_TRUE(medium.Control("flip " + std::to_string(2 * MB + 1000) + " 0x10\nflip " +
                               std::to_string(5 * MB + 77) + " 0xff\nflip " +
                               std::to_string(5 * MB + 78) + " 0x01\nread-error " +
                               std::to_string(9 * MB) + " " + std::to_string(9 * MB + 4096)));
    const RunOutcome outcome = Run(medium, {.sizeMB = kSizeMB});
    const TestProgress& p = outcome.progress;
    EXPECT_EQ(p.writtenMB, kSizeMB);
    EXPECT_EQ(p.verifiedMB, kSizeMB);
    EXPECT_EQ(p.slightlyChangedSectors, 1u);
    EXPECT_GT(p.corruptedSectors, 1u);
    EXPECT_EQ(p.unreadableSectors, 8u);
    if (!ofOneMByte) {
      ofOneMByte = p;
      continue;
    }
    EXPECT_EQ(CountsOf(p), CountsOf(*ofOneMByte));
    EXPECT_EQ(p.firstError.offset, ofOneMByte->firstError.offset);
    EXPECT_EQ(p.unreadableSectors, ofOneMByte->unreadableSectors);
    EXPECT_EQ(p.firstUnreadableOffset, ofOneMByte->firstUnreadableOffset);
  }
}

// On a stick of 20 MB/s each write is of one MByte, so a stop ends the write pass after the writes
// in flight, a tenth of a second's worth, as it did before writes grew with the medium's speed.
TEST_F(FakeMediumRun, ASlowMediumKeepsItsWritesSmallAndAStopComesSoon) {
  FakeMedium medium;
  ASSERT_TRUE(Prepare(medium, {.claimedMB = 64}));
  ASSERT_TRUE(medium.Control("rate " + std::to_string(20 * MB)));
  uint64_t writtenAtStop = 0;
  std::chrono::steady_clock::time_point stoppedAt;
  const RunOutcome outcome = Run(medium, {.sizeMB = 48}, [&] {
    while (CopyProgress().writtenMB < 12) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    writtenAtStop = CopyProgress().writtenMB;
    stoppedAt = std::chrono::steady_clock::now();
    RequestStop();
  });
  // How long the stop took, for docs/performance.md; the test rests on the MBytes, not on time.
  RecordProperty("stopMilliseconds",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - stoppedAt)
                                      .count()));
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_TRUE(outcome.progress.stopRequested);
  EXPECT_LE(outcome.progress.writtenMB, writtenAtStop + kWritesInFlight);
  EXPECT_EQ(FileSize(medium.TestFile(1)), outcome.progress.writtenMB * MB);
}

// A medium that stops answering ends the run at once with the text that says so: it is not read
// on as unreadable sectors, and nothing is written elsewhere.
TEST_F(FakeMediumRun, ADisconnectEndsTheRunAtOnce) {
  // Besides the test data, the file system reads its two bitmaps when it creates the first file
  // and writes an inode back when the verify pass syncs a file it has read before: a few KiB,
  // which this much room takes in.
  constexpr uint64_t kRecords = 64 * 1024;
  const struct {
    const char* name;
    uint64_t soundMB;     // written and verified before the medium is told to disconnect
    std::string command;  // to the medium before the run
    RunOptions run;
    uint64_t checkedMB;  // verified before the medium went away
  } cases[] = {
      {"before the write pass", 0, "disconnect", {.sizeMB = 12}, 0},
      {"during the write pass",
       0,
       "disconnect-after " + std::to_string(5 * MB + kRecords),
       {.sizeMB = 12},
       0},
      {"before the verify pass", 8, "disconnect", {.doWrite = false, .sizeMB = 8}, 0},
      {"during the verify pass",
       8,
       "disconnect-after " + std::to_string(3 * MB + kRecords),
       {.doWrite = false, .sizeMB = 8},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(Prepare(medium, {.claimedMB = 32}));
    if (c.soundMB) {
      ASSERT_NO_FATAL_FAILURE(WriteSoundData(medium, c.soundMB));
    }
    ASSERT_TRUE(medium.Control(c.command));

    const RunOutcome outcome = Run(medium, c.run);
    EXPECT_EQ(outcome.messages, kOneNotification);
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_EQ(outcome.errorText, kMediumGoneText);
    EXPECT_EQ(outcome.error, RunError{RunErrorKind::kMediumGone});
    EXPECT_EQ(outcome.progress.verifyStarted, !c.run.doWrite);
    EXPECT_EQ(outcome.progress.verifiedMB, c.checkedMB);
    EXPECT_EQ(outcome.progress.unreadableSectors, 0u);
    EXPECT_FALSE(outcome.progress.writeFailed);
    EXPECT_EQ(EndOfRun().outcome, Outcome::kError);
    EXPECT_TRUE(medium.ReadStatus().disconnected);
  }
}
