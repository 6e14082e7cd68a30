/*
 * Checks how a run's shared progress becomes text. FormatResultReport builds the result report
 * from the sector counts in either language. ViewProgress turns a copy of the session's progress
 * into the texts, bar position and result box of the progress dialog, and UpdateProgress writes a
 * view into a MemoryDialog's controls. ResetSession runs around each test because the language,
 * progress, warning and medium fault are session globals.
 */
#include "results/progress_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_error.h"
#include "engine/session.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "tests/support/memory_dialog.h"
#include "tests/support/session_fixture.h"
#include "ui/progress_display.h"

namespace {

// The progress of the report's example: 4 GiB intact, 4 GiB overwritten by as many distinct
// foreign sectors, the first error at offset 0.
TestProgress ExampleProgress() {
  // 8388608 sectors of 512 bytes are 4 GiB. firstError holds the offset, the expected word and the
  // found word, in that order, as the report's last three lines show.
  TestProgress p;
  p.okSectors = 8388608;
  p.overwrittenSectors = 8388608;
  p.slightlyChangedSectors = 0;
  p.corruptedSectors = 0;
  p.aliasedOffsets = 8388608;
  p.firstErrorSeen = true;
  p.firstError = {0, 0, 0x0000000100000000};
  return p;
}

// Formats into a buffer of kReportChars characters and returns it as a string. A null message or
// warning adds no line.
std::wstring Report(const TestProgress& p, const wchar_t* message = nullptr,
                    const wchar_t* warning = nullptr) {
  wchar_t text[kReportChars];
  FormatResultReport(text, p, message, warning);
  return text;
}

// The view of the shared progress as of now, as the progress dialog's timer takes it.
ProgressView CurrentView(const wchar_t* message = nullptr) {
  // Copies the shared progress first and builds the view from that copy.
  return ViewProgress(CopyProgress(), message);
}

class ProgressReport : public testing::Test {
 protected:
  void SetUp() override { ResetSession(); }
  void TearDown() override { ResetSession(); }
};

}  // namespace

// Language 0 by default. Counts other than 1 take the suffix "en", and the lost-data line adds
// overwritten, slightly changed and corrupted sectors.
TEST_F(ProgressReport, TheExampleReportLineByLine) {
  EXPECT_EQ(Report(ExampleProgress()),
            L"媒介可能有问题\r\n"
            L"4 GByte OK (8388608 扇区en)\r\n"
            L"4 GByte 数据丢失 (8388608 扇区en)\r\n"
            L"详情:4 GByte 覆盖 (8388608 扇区en)\r\n"
            L"0 KByte 略有变化 (< 8 位/扇区, 0 扇区en)\r\n"
            L"0 KByte 已损坏 (0 扇区en)\r\n"
            L"4 GByte 别名内存 (8388608 扇区en)\r\n"
            L"第一个错误位于偏移: 0x0000000000000000\r\n"
            L"预期: 0x0000000000000000\r\n"
            L"找到: 0x0000000100000000\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  // Language is a session global. Language 1 gives the other texts and the suffix "s";
  // ResetSession sets it back.
  Language = 1;
  EXPECT_EQ(Report(ExampleProgress()),
            L"媒介可能有問題\r\n"
            L"4 GByte OK (8388608 扇區s)\r\n"
            L"4 GByte 資料丟失 (8388608 扇區s)\r\n"
            L"詳情:4 GByte 覆蓋 (8388608 扇區s)\r\n"
            L"0 KByte 略有變化 (< 8 位/扇區, 0 扇區s)\r\n"
            L"0 KByte 已損壞 (0 扇區s)\r\n"
            L"4 GByte 別名内存 (8388608 扇區s)\r\n"
            L"第一個錯誤位於偏移: 0x0000000000000000\r\n"
            L"預期: 0x0000000000000000\r\n"
            L"找到: 0x0000000100000000\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
}

// Lost data is 1 + 2 + 3 = 6 sectors = 3 KByte. A count of exactly 1 takes no suffix, and one
// sector is written as 0.5 KByte.
TEST_F(ProgressReport, CountsTheLostSectorsAndTakesTheSuffixOfEachCount) {
  TestProgress p = ExampleProgress();
  p.okSectors = 1;
  p.overwrittenSectors = 1;
  p.slightlyChangedSectors = 2;
  p.corruptedSectors = 3;
  p.aliasedOffsets = 1;
  p.firstError = {0x1234, 0xFEDCBA9876543210, 0xABC};
  Language = 1;
  EXPECT_EQ(Report(p),
            L"媒介可能有問題\r\n"
            L"0.5 KByte OK (1 扇區)\r\n"
            L"3 KByte 資料丟失 (6 扇區s)\r\n"
            L"詳情:0.5 KByte 覆蓋 (1 扇區)\r\n"
            L"1 KByte 略有變化 (< 8 位/扇區, 2 扇區s)\r\n"
            L"1.5 KByte 已損壞 (3 扇區s)\r\n"
            L"0.5 KByte 別名内存 (1 扇區)\r\n"
            L"第一個錯誤位於偏移: 0x0000000000001234\r\n"
            L"預期: 0xfedcba9876543210\r\n"
            L"找到: 0x0000000000000abc\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
}

// The message comes first, then the warning, then the heading line.
TEST_F(ProgressReport, TheMessageAndTheWarningHeadTheReport) {
  const std::wstring report =
      Report(ExampleProgress(), L"无法读取文件 'x'\r\n", L"警告: 只测试了 1 MByte(共 2 MByte)\r\n");
  EXPECT_EQ(report.substr(0, report.find(L"4 GByte OK")),
            L"无法读取文件 'x'\r\n警告: 只测试了 1 MByte(共 2 MByte)\r\n媒介可能有问题\r\n");
  // The longest message and warning there can be still leave the whole report.
  const std::wstring message(kMessageChars - 1, L'错');
  // kMessageChars - 1 and kWarningChars - 1 leave room for the terminators. The report buffer must
  // still hold both in front of the whole plain report.
  const std::wstring warning(kWarningChars - 1, L'警');
  const std::wstring longest = Report(ExampleProgress(), message.c_str(), warning.c_str());
  EXPECT_EQ(longest, message + warning + Report(ExampleProgress()));
}

// Position is (written + verified) * 100 / total, cut to whole numbers and capped at 100, and 0
// when the total is 0. For example 1 * 100 / 3 = 33, 199 * 100 / 200 = 99, and 250 * 100 / 200 =
// 125 gives 100.
TEST_F(ProgressReport, ThePositionIsTheShareOfTheWorkDone) {
  const struct {
    uint64_t writtenMB, verifiedMB, totalMB;
    int position;
  } cases[] = {
      {0, 0, 0, 0},       {5, 0, 0, 0},         {0, 0, 200, 0},       {100, 0, 200, 50},
      {100, 99, 200, 99}, {100, 100, 200, 100}, {100, 150, 200, 100}, {0, 1, 3, 33},
  };
  for (const auto& c : cases) {
    TestProgress p;
    p.writtenMB = c.writtenMB;
    p.verifiedMB = c.verifiedMB;
    p.progressTotalMB = c.totalMB;
    EXPECT_EQ(ProgressPosition(p), c.position)
        << c.writtenMB << " + " << c.verifiedMB << " of " << c.totalMB;
  }
}

// Even with a total set, a pass that has not started shows no row, no result text and a position
// of 0.
TEST_F(ProgressReport, NothingIsShownOfAPassThatHasNotBegun) {
  TestSession.progress.progressTotalMB = 10;
  const ProgressView view = CurrentView();
  EXPECT_FALSE(view.write || view.verify || view.resultText);
  EXPECT_EQ(view.position, 0);
  EXPECT_FALSE(view.Highlighted());
}

// With 1000 ticks per second the write took 3000 ticks = 3 s. The 1000 sample-check ticks are left
// out of the speed, so 6 MByte / 2 s = 3,00 MByte/s. Position is 6 of 12 MByte = 50.
TEST_F(ProgressReport, ShowsEachPassThatHasBegun) {
  TestProgress& p = TestSession.progress;
  p.perfFrequency = 1000;
  p.writeStarted = true;
  p.writing = false;
  p.writtenMB = 6;
  p.writeStartTime = 1000;
  p.writeNowTime = 4000;      // 6 MByte in 3 s,
  p.writeSampleTicks = 1000;  // 1 s of which went to sample checks
  p.verifyStarted = true;
  p.verifying = true;
  p.verifiedMB = 0;
  p.verifyStartTime = p.verifyNowTime = 5000;
  p.progressTotalMB = 12;
  const ProgressView view = CurrentView();
  ASSERT_TRUE(view.write && view.verify);
  EXPECT_EQ(view.write->amount, L"6 MByte");
  EXPECT_EQ(view.write->time, L"3 s");
  EXPECT_EQ(view.write->speed, L"3,00 MByte/s");
  EXPECT_EQ(view.verify->amount, L"0 MByte");
  EXPECT_EQ(view.verify->time, L"0 s (剩余 0 s)");  // nothing done yet
  EXPECT_EQ(view.verify->speed, L"0,00 KByte/s");
  EXPECT_EQ(view.position, 50);

  // The progress dialog shows each text in its control.
  MemoryDialog controls;
  // The state wraps the in-memory dialog, so UpdateProgress writes each text, and the bar
  // position, into its control.
  ProgressDialogState dialog{controls};
  UpdateProgress(dialog, view);
  EXPECT_EQ(controls.controls[IDC_WRITE_AMOUNT].text, L"6 MByte");
  EXPECT_EQ(controls.controls[IDC_WRITE_TIME].text, L"3 s");
  EXPECT_EQ(controls.controls[IDC_WRITE_SPEED].text, L"3,00 MByte/s");
  EXPECT_EQ(controls.controls[IDC_VERIFY_AMOUNT].text, L"0 MByte");
  EXPECT_EQ(controls.controls[IDC_VERIFY_TIME].text, L"0 s (剩余 0 s)");
  EXPECT_EQ(controls.controls[IDC_VERIFY_SPEED].text, L"0,00 KByte/s");
  EXPECT_EQ(controls.controls[IDC_PROGRESS_BAR].progressPosition, 50);
}

// Without damage or a message the view has no result text, and the box keeps its text and stays
// plain. A message comes before the warning and highlights the box. Once there is damage, the full
// report follows them.
TEST_F(ProgressReport, TheResultBoxShowsTheReportOrTheMessageOrStaysAsItWas) {
  MemoryDialog controls;
  ProgressDialogState dialog{controls};
  SetWarningText(L"警告\r\n");
  controls.controls[IDC_RESULT_TEXT].text = L"警告\r\n";

  const ProgressView tick = CurrentView();  // a tick without damage
  EXPECT_EQ(tick.resultText, std::nullopt);
  UpdateProgress(dialog, tick);
  EXPECT_EQ(controls.controls[IDC_RESULT_TEXT].text, L"警告\r\n");
  EXPECT_FALSE(controls.controls[IDC_RESULT_TEXT].highlighted);

  const ProgressView failed = CurrentView(L"错误\r\n");  // a run that failed without damage
  EXPECT_EQ(failed.resultText, L"错误\r\n警告\r\n");
  EXPECT_TRUE(failed.Highlighted());
  UpdateProgress(dialog, failed);
  EXPECT_EQ(controls.controls[IDC_RESULT_TEXT].text, L"错误\r\n警告\r\n");
  EXPECT_TRUE(controls.controls[IDC_RESULT_TEXT].highlighted);

  TestSession.progress = ExampleProgress();
  EXPECT_EQ(CurrentView(L"错误\r\n").resultText,
            Report(ExampleProgress(), L"错误\r\n", L"警告\r\n"));

  controls.controls[IDC_RESULT_TEXT].text = L"something else";
  UpdateProgress(dialog, CurrentView());  // the live report is rewritten at every tick
  EXPECT_EQ(controls.controls[IDC_RESULT_TEXT].text,
            Report(ExampleProgress(), nullptr, L"警告\r\n"));
}

// A loss found by a sample check during writing shows at once below the warning. When writing goes
// on after a loss, the clause about ending early is left out.
TEST_F(ProgressReport, ALossFoundWhileWritingShowsAtOnceAndThenHeadsTheReport) {
  const struct {
    int language;
    bool writeOnAfterLoss;
    std::wstring line;
  } cases[] = {
      {0, false, L"写入 2048 MByte 后, 抽查发现媒介丢失了已写入的数据, 所以提前结束了写入\r\n"},
      {1, false, L"寫入 2048 MByte 後, 抽查發現媒介遺失了已寫入的數據, 所以提前結束了寫入\r\n"},
      {0, true, L"写入 2048 MByte 后, 抽查发现媒介丢失了已写入的数据\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "Language " << c.language << ", writing on " << c.writeOnAfterLoss);
    ResetSession();
    Language = c.language;
    TestSession.writeOnAfterLoss = c.writeOnAfterLoss;
    SetWarningText(L"警告\r\n");
    TestProgress& p = TestSession.progress;
    p.writeStarted = p.writing = true;
    p.writtenMB = p.lossFoundAtMB = 2048;
    p.lossFound = true;
    const ProgressView view = CurrentView();
    EXPECT_EQ(view.resultText, L"警告\r\n" + c.line);
    EXPECT_TRUE(view.Highlighted());
    EXPECT_EQ(view.lossLine, c.line);  // kestrum-cli prints it as it is found

    // Once there are sector counts, the warning together with the loss line is passed on as the
    // report's warning, so both head the report.
    TestSession.progress = ExampleProgress();
    TestSession.progress.lossFound = true;
    TestSession.progress.lossFoundAtMB = 2048;
    EXPECT_EQ(CurrentView().resultText,
              Report(TestSession.progress, nullptr, (L"警告\r\n" + c.line).c_str()));
  }
}

// Unreadable sectors count as lost data and get a line of their own after the corrupted line.
// Their first offset closes the report, and without firstErrorSeen there are no lines for the
// first wrong word. 4092 sectors are 1.998 MiB, shown cut to "1,9" in language 0 and "1.9" in
// language 1.
TEST_F(ProgressReport, UnreadableSectorsAreLostDataWithALineAndTheirFirstOffset) {
  TestProgress p;
  p.okSectors = 4092;
  p.unreadableSectors = 4;
  p.firstUnreadableOffset = 0x180200;
  EXPECT_EQ(Report(p),
            L"媒介可能有问题\r\n"
            L"1,9 MByte OK (4092 扇区en)\r\n"
            L"2 KByte 数据丢失 (4 扇区en)\r\n"
            L"详情:0 KByte 覆盖 (0 扇区en)\r\n"
            L"0 KByte 略有变化 (< 8 位/扇区, 0 扇区en)\r\n"
            L"0 KByte 已损坏 (0 扇区en)\r\n"
            L"2 KByte 无法读取 (4 扇区en)\r\n"
            L"0 KByte 别名内存 (0 扇区en)\r\n"
            L"第一个无法读取的扇区位于偏移: 0x0000000000180200\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  // Beside damaged sectors, the first wrong word comes first.
  p.slightlyChangedSectors = 1;
  p.firstErrorSeen = true;
  p.firstError = {0x1234, 0x10, 0x11};
  Language = 1;
  EXPECT_EQ(Report(p),
            L"媒介可能有問題\r\n"
            L"1.9 MByte OK (4092 扇區s)\r\n"
            L"2.5 KByte 資料丟失 (5 扇區s)\r\n"
            L"詳情:0 KByte 覆蓋 (0 扇區s)\r\n"
            L"0.5 KByte 略有變化 (< 8 位/扇區, 1 扇區)\r\n"
            L"0 KByte 已損壞 (0 扇區s)\r\n"
            L"2 KByte 無法讀取 (4 扇區s)\r\n"
            L"0 KByte 別名内存 (0 扇區s)\r\n"
            L"第一個錯誤位於偏移: 0x0000000000001234\r\n"
            L"預期: 0x0000000000000010\r\n"
            L"找到: 0x0000000000000011\r\n"
            L"第一個無法讀取的扇區位於偏移: 0x0000000000180200\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
}

// A failure of the medium that the run went on past heads the result box from the moment it
// happened, above the error that ended the run; after a refused write the verify pass's counts
// show what the medium kept.
TEST_F(ProgressReport, TheMediumsFaultHeadsTheResultAboveTheErrorThatEndedTheRun) {
  // Before the verify pass begins, the fault's text comes first, then any message that ended the
  // run, then the warning.
  SetWarningText(L"警告\r\n");
  ErrorReport fault{{RunErrorKind::kWrite, 1, 0x300000, 5}, {}};
  fault.text.Set(L"无法写入文件 'x'\r\n");
  TestSession.mediumFault = fault;
  TestProgress& p = TestSession.progress;
  p.writeStarted = true;
  p.writeFailed = true;
  EXPECT_EQ(CurrentView().resultText, L"无法写入文件 'x'\r\n警告\r\n");
  EXPECT_EQ(CurrentView(L"错误\r\n").resultText, L"无法写入文件 'x'\r\n错误\r\n警告\r\n");

  // Once the verify pass has begun, the result is the full report, with the fault's text as its
  // message.
  p.verifyStarted = true;
  p.okSectors = 6144;
  const ProgressView view = CurrentView();
  EXPECT_EQ(view.resultText, Report(p, L"无法写入文件 'x'\r\n", L"警告\r\n"));
  EXPECT_TRUE(view.Highlighted());
}
