/*
 * Tests the free and total sizes in MByte, the partial-capacity warning that SetTestSize sets,
 * what PrepareRun resolves and resets before a run, and the tolerance of a write that finds the
 * medium full early. A volume's sizes come from the query set by SetVolumeSpaceQueryForTesting.
 * The fixture chooses /media/usb before each test and clears the session after, so no choice of
 * target carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_error.h"
#include "engine/run_size.h"
#include "engine/space.h"
#include "engine/write_pass.h"
#include "platform/volume.h"
#include "target/prepare_run.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr uint64_t MB = 1048576;

// A target on a volume of the given sizes in bytes.
void StandInVolume(uint64_t freeBytes, uint64_t totalBytes) {
  // The query is kept and called after this function returns, so the sizes are captured by value.
  SetVolumeSpaceQueryForTesting([=](const wchar_t*, VolumeSpace* space) {
    *space = {freeBytes, totalBytes};
    return true;
  });
}

void StandInUnreachableVolume() {
  SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace*) { return false; });
}

// A missing warning reads as (none), so every expectation compares strings rather than a null
// pointer.
std::wstring Warning() {
  const FixedText<kWarningChars> warning = CopyWarningText();
  return warning.Get() ? warning.Get() : L"(none)";
}

class Capacity : public testing::Test {
 protected:
  void SetUp() override { ResetSession(L"/media/usb"); }
  void TearDown() override { ResetSession(); }
};

}  // namespace

TEST_F(Capacity, SpaceQueriesRoundDownToMByte) {
  // 1073741823 bytes is one byte short of 1024 MByte and gives 1023; 7629 MByte plus MB - 1 bytes
  // gives 7629: both sizes are rounded down.
  StandInVolume(1073741823, 7629 * MB + MB - 1);
  EXPECT_EQ(FreeSpaceMB(), 1023u);
  EXPECT_EQ(TotalSpaceMB(), 7629u);
  // Once the volume cannot be reached, its free space is unknown; its size is what it was, so
  // that no text names the size of another disk.
  StandInUnreachableVolume();
  EXPECT_EQ(FreeSpaceMB(), SPACE_UNKNOWN);
  EXPECT_EQ(TotalSpaceMB(), 7629u);
  // A new choice forgets the total size, so a volume unreachable from the start has neither size.
  ResetSession(L"/media/usb");  // chosen while it cannot be reached
  StandInUnreachableVolume();
  EXPECT_EQ(TotalSpaceMB(), SPACE_UNKNOWN);
  ResetSession();  // no target at all
  EXPECT_EQ(FreeSpaceMB(), SPACE_UNKNOWN);
}

TEST_F(Capacity, RealVolumeAnswers) {
  ResetSession(L"/");
  EXPECT_NE(FreeSpaceMB(), SPACE_UNKNOWN);
  EXPECT_GE(TotalSpaceMB(), FreeSpaceMB());
  ResetSession(L"/no/such/directory");
  EXPECT_EQ(FreeSpaceMB(), SPACE_UNKNOWN);
}

TEST_F(Capacity, WarningStandsExactlyWhenTheSizeDiffersFromTheVolume) {
  StandInVolume(5000 * MB, 7629 * MB);
  SetTestSize(1000);
  EXPECT_EQ(TestSession.sizeMB, 1000u);
  // The warning names the size asked for and the volume's total, 1000 of 7629, and ends with CR
  // LF.
  EXPECT_EQ(Warning(), L"警告: 只测试了 1000 MByte(共 7629 MByte)\r\n");
  Language = 1;
  SetTestSize(1000);
  EXPECT_EQ(Warning(), L"警告: 只測試了 1000 MByte(共 7629 MByte)\r\n");
  // A size equal to the total needs no warning.
  SetTestSize(7629);
  EXPECT_EQ(Warning(), L"(none)");
  Language = 0;
  // Size 0 stands for all free space; until PrepareRun resolves it, the warning names 0 MByte.
  SetTestSize(0);  // all free space, until the run is prepared
  EXPECT_EQ(Warning(), L"警告: 只测试了 0 MByte(共 7629 MByte)\r\n");
  // A volume gone since keeps the size it had; one never reached has none to name.
  StandInUnreachableVolume();
  SetTestSize(1000);
  EXPECT_EQ(TestSession.sizeMB, 1000u);
  EXPECT_EQ(Warning(), L"警告: 只测试了 1000 MByte(共 7629 MByte)\r\n");
  ResetSession(L"/media/usb");
  StandInUnreachableVolume();
  SetTestSize(1000);
  EXPECT_EQ(Warning(), L"(none)");
}

// Size 0 becomes the free space with useAllSpace set. The work of a write-and-verify run is twice
// its size, 5000 MByte giving 10000, and that of a verify-only run is its size once, 3000 giving
// 3000. On an empty volume the free space equals the total, so no warning is set.
TEST_F(Capacity, PrepareRunResolvesAllSpaceAndTheWorkOfTheRun) {
  const struct {
    const char* name;
    uint64_t freeMB, totalMB, sizeMB;
    bool doWrite;
    uint64_t expectedSizeMB, expectedTotalWorkMB;
    bool useAllSpace;
    const wchar_t* warning;
  } cases[] = {
      {"all space, write and verify", 5000, 7629, 0, true, 5000, 10000, true,
       L"警告: 只测试了 5000 MByte(共 7629 MByte)\r\n"},
      {"all space on an empty volume", 7629, 7629, 0, true, 7629, 15258, true, L"(none)"},
      {"verify only", 5000, 7629, 3000, false, 3000, 3000, false,
       L"警告: 只测试了 3000 MByte(共 7629 MByte)\r\n"},
      {"given size", 5000, 7629, 1000, true, 1000, 2000, false,
       L"警告: 只测试了 1000 MByte(共 7629 MByte)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession(L"/media/usb");
    StandInVolume(c.freeMB * MB, c.totalMB * MB);
    SetTestSize(c.sizeMB);
    TestSession.doWrite = c.doWrite;
    TestSession.doVerify = true;
    // What the last run left behind.
    SetErrorText({RunErrorKind::kRead, 1, 0, 5}, L"old error");
    TestSession.progress.stopRequested = true;
    TestSession.progress.writeStarted = TestSession.progress.verifyStarted = true;
    TestSession.progress.writtenMB = TestSession.progress.verifiedMB = 7;
    TestSession.progress.firstErrorSeen = true;
    TestSession.progress.okSectors = 9;

    PrepareRun();
    const TestProgress p = CopyProgress();
    EXPECT_EQ(TestSession.sizeMB, c.expectedSizeMB);
    EXPECT_EQ(p.progressTotalMB, c.expectedTotalWorkMB);
    EXPECT_EQ(TestSession.useAllSpace, c.useAllSpace);
    EXPECT_EQ(Warning(), c.warning);
    EXPECT_EQ(TestSession.errorText.Get(), nullptr);
    EXPECT_EQ(TestSession.runError, std::nullopt);
    EXPECT_FALSE(p.stopRequested || p.writeStarted || p.verifyStarted || p.firstErrorSeen);
    EXPECT_EQ(p.writtenMB + p.verifiedMB, 0u);
    EXPECT_EQ(p.okSectors, 9u);  // a verify pass resets the results when it begins
  }
}

// With size 0 on a volume never reached, the size stays SPACE_UNKNOWN and, with no total to name,
// no warning is set.
TEST_F(Capacity, PrepareRunOnAVanishedVolumeLeavesTheUnknownSize) {
  StandInUnreachableVolume();
  SetTestSize(0);
  TestSession.doWrite = TestSession.doVerify = true;
  PrepareRun();
  EXPECT_EQ(TestSession.sizeMB, SPACE_UNKNOWN);
  EXPECT_EQ(Warning(), L"(none)");
}

TEST(EarlyFullTolerance, GrowsByOneMBytePerFullTebibyte) {
  const struct {
    // The tolerance is 1 MByte plus 1 for every full 1048576 MByte: 1048575 gives 1, 1048576 gives
    // 2 and 3000000 gives 1 + 2 = 3.
    uint64_t sizeMB, toleranceMB;
  } cases[] = {{0, 1}, {30000, 1}, {1048575, 1}, {1048576, 2}, {3000000, 3}};
  for (const auto& c : cases) EXPECT_EQ(EarlyFullToleranceMB(c.sizeMB), c.toleranceMB) << c.sizeMB;
}
