/*
 * Tests how a finished run turns into the dialog's final state: `OnTestNotify` takes the `RunEnd`
 * that `EndOfRun` builds from `TestSession` (progress, warning and error text) and writes the
 * result text, progress bar, buttons and timers into a `MemoryDialog`. Most tests first run the
 * worker on a scratch target, then fix the pass times so the speeds are known, and only then
 * deliver the notification; that order matters because the end text reads those times. Texts are
 * checked in both languages, including line breaking for the result box, clipboard copy and a run
 * driven through `RunController`. A table test pins down `DecideOutcome` and `ShowsProblem` for
 * every combination of flags.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/engine_error.h"
#include "engine/run_size.h"
#include "engine/session.h"
#include "platform/file.h"
#include "platform/volume.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "results/line_breaks.h"
#include "results/progress_report.h"
#include "results/run_controller.h"
#include "tests/support/memory_dialog.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "ui/progress_display.h"

namespace {

// One MByte in bytes (2^20), used for the fake volume sizes and for byte offsets into test files.
constexpr uint64_t MB = 1048576;
// Given to the dialog in `SetUp`; `ExpectEnded` checks that exactly this timer, and no other, was
// killed at the end.
constexpr unsigned kTimerId = 1;

// The warning line every default-language 2 MByte run expects; 15258 is the second figure the fake
// volume query in `SetUp` reports.
const std::wstring kWarning = L"警告: 只测试了 2 MByte(共 15258 MByte)\r\n";

// Builds on `ScratchTargetTest`'s scratch directory `dir` and gives each test a `MemoryDialog`,
// whose controls, killed timers, end code and clipboard the tests read back, driven through a
// `ProgressDialogState`.
class Completion : public ScratchTargetTest {
 protected:
  void SetUp() override {
    ScratchTargetTest::SetUp();
    // The volume query is replaced so the space figures quoted in warnings are the same on any
    // host; the callback reports success every time.
    SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace* space) {
      *space = {7629 * MB, 15258 * MB};
      return true;
    });
    // Must be set before any end of run, or `ExpectEnded` would not find this id among the killed
    // timers.
    dialog.timerId = kTimerId;
  }

  // Runs a test through the worker, then fixes the pass times so that the speeds read
  // writtenMB / 2 s and verifiedMB / 1 s, lets `change` change more, and handles the
  // notification as the dialog does.
  void RunAndComplete(const RunOptions& options,
                      const std::function<void(TestProgress&)>& change = {}) {
    // Being a fatal assertion inside a helper, a failure here returns only from `RunAndComplete`;
    // the calling test's own expectations still run afterwards.
    const RunOutcome outcome = RunWithWorker(options);
    ASSERT_EQ(outcome.messages.size(), 1u);
    TestProgress& p = TestSession.progress;
    p.perfFrequency = 1000000000;  // the times below are nanoseconds, whatever the counter's tick
    // With 10^9 ticks per second: write 0 to 2e9 is 2 s, so 2 MB reads 1.00 MByte/s; verify 3e9 to
    // 4e9 is 1 s, so 2 MB reads 2.00 MByte/s.
    p.writeStartTime = 0;
    p.writeNowTime = 2000000000;
    p.verifyStartTime = 3000000000;
    p.verifyNowTime = 4000000000;
    // Runs after the times are fixed so it can override them, and before the notification so the
    // end text sees its changes.
    if (change) change(p);
    // The notification is applied only after the progress is patched, since the final text is
    // composed from these fields at this point.
    OnTestNotify(dialog, EndOfRun());
  }

  // The result box's text as the dialog last set it; read after `OnTestNotify` it is the full
  // final text.
  std::wstring ResultText() { return controls.controls[IDC_RESULT_TEXT].text; }

  // `text` as the result box shows it: its long lines broken to fit.
  static std::wstring InBox(const std::wstring& text) {
    // Expected texts must pass through the same breaking at `ResultBoxColumns()` as the dialog
    // applies, or lines long enough to wrap would never compare equal.
    return BreakLongLines(text, ResultBoxColumns());
  }

  // Checks what every finished run leaves: finished flag set, the one timer killed, the cancel
  // button relabelled "OK", the dialog still open (`endedWith` empty), and the bar and text marked
  // as an error exactly when `problem` is true.
  void ExpectEnded(bool problem) {
    EXPECT_TRUE(dialog.finished);
    EXPECT_EQ(controls.killedTimers, std::vector<unsigned>{kTimerId});
    EXPECT_EQ(controls.controls[IDCANCEL].text, L"OK");
    EXPECT_TRUE(controls.endedWith.empty());
    EXPECT_EQ(controls.controls[IDC_PROGRESS_BAR].progressState,
              problem ? ProgressState::kError : ProgressState::kNormal);
    EXPECT_EQ(controls.controls[IDC_RESULT_TEXT].highlighted, problem);
  }

  // Declared before `dialog` so it already exists when `dialog` is constructed with a reference to
  // it.
  MemoryDialog controls;
  ProgressDialogState dialog{controls};
};

}  // namespace

// Default options write and then verify 2 MByte; with the times from `RunAndComplete` the speeds
// are 1.00 and 2.00 MByte/s, shown with a decimal comma in language 0.
TEST_F(Completion, AWriteAndVerifyRunWithoutDamage) {
  RunAndComplete({.sizeMB = 2});
  EXPECT_EQ(ResultText(), kWarning +
                              L"测试已完成,没有发现错误.\r\n"
                              L"现在可以删除测试用文件 *.kst 或再次进行测试\r\n"
                              L"写入速度: 1,00 MByte/s\r\n"
                              L"读取速度: 2,00 MByte/s\r\n"
                              L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  ExpectEnded(false);
  // A clean end fills the bar to 100.
  EXPECT_EQ(controls.controls[IDC_PROGRESS_BAR].progressPosition, 100);
  EXPECT_EQ(controls.controls[IDC_WRITE_AMOUNT].text, L"2 MByte");
  // One second, from the verify span 3e9 to 4e9 ticks set in `RunAndComplete`.
  EXPECT_EQ(controls.controls[IDC_VERIFY_TIME].text, L"1 s");
}

TEST_F(Completion, AWriteAndVerifyRunInTheSecondLanguage) {
  // Language 1 picks the second text variant, which also formats the speeds with a decimal point
  // instead of a comma.
  Language = 1;
  RunAndComplete({.sizeMB = 2});
  EXPECT_EQ(ResultText(),
            L"警告: 只測試了 2 MByte(共 15258 MByte)\r\n"
            L"測試已完成,沒有發現錯誤.\r\n"
            L"現在可以删除測試用檔案 *.kst 或再次進行測試\r\n"
            L"寫入速度: 1.00 MByte/s\r\n"
            L"讀取速度: 2.00 MByte/s\r\n"
            L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  ExpectEnded(false);
}

TEST_F(Completion, AVerifyOnlyRunWithoutDamage) {
  // A full 2 MByte of pattern is written beforehand so a verify-only pass finds all the data it
  // expects.
  WritePatternFile(dir.File("1.kst"), 0, 2);
  RunAndComplete({.doWrite = false, .sizeMB = 2});
  EXPECT_EQ(ResultText(), kWarning +
                              L"测试已完成,没有发现错误\r\n"
                              L"读取速度: 2,00 MByte/s\r\n"
                              L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  ExpectEnded(false);
  // A verify-only run never sets the write amount control, so the map holds no entry for it.
  EXPECT_EQ(controls.controls.count(IDC_WRITE_AMOUNT), 0u);
}

// Test files that end inside their last one may be what a write left that was cut off: the end
// says how much was checked, behind the completion message or the report.
TEST_F(Completion, AVerifyOnlyRunOfTestFilesThatEndEarlySaysHowMuchItChecked) {
  WritePatternFile(dir.File("1.kst"), 0, 2);
  const std::wstring endEarly[] = {
      L"注意: 测试用文件在 2 MByte 处就结束了 (最后一个文件不足 1024 MByte), 写入可能曾被中断. "
      L"只检查了这 2 MByte, 而不是整个媒介\r\n",
      L"注意: 測試用檔案在 2 MByte 處就結束了 (最後一個檔案不足 1024 MByte), 寫入可能曾被中斷. "
      L"只檢查了這 2 MByte, 而不是整個媒介\r\n"};
  const std::wstring completed[] = {L"测试已完成,没有发现错误\r\n", L"測試已完成,沒有發現錯誤\r\n"};
  const std::wstring speed[] = {L"读取速度: 2,00 MByte/s\r\n", L"讀取速度: 2.00 MByte/s\r\n"};
  // Both languages run in turn with the same setup; only the texts differ.
  for (int language : {0, 1}) {
    Language = language;
    TestSession.testFilesEndEarly = true;
    RunAndComplete({.doWrite = false, .sizeMB = 2});
    const std::wstring warning =
        language == 0 ? kWarning : L"警告: 只測試了 2 MByte(共 15258 MByte)\r\n";
    EXPECT_EQ(ResultText(), InBox(warning + completed[language] + endEarly[language] +
                                  speed[language] + L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n"));
  }

  // Second half: a single flipped bit turns the run into a damage report, after which the
  // end-early note follows the version line that closes the report and comes before the read
  // speed.
  Language = 0;
  FlipBits(dir.File("1.kst"), MB + 8, 0x01);
  TestSession.testFilesEndEarly = true;
  RunAndComplete({.doWrite = false, .sizeMB = 2});
  const std::wstring text = ResultText();
  EXPECT_NE(text.find(InBox(L"找到: 0x0010000000f00010\r\nKestrum  V" KESTRUM_WIDE_VERSION L"\r\n" +
                            endEarly[0] + speed[0])),
            std::wstring::npos)
      << text;
}

// These cases build the progress by hand and notify directly, without running the worker, so each
// field that decides the outcome is set explicitly.
TEST_F(Completion, ACleanRunThatTheMediumMayNotHaveAnsweredSaysSoPlainly) {
  const struct {
    const char* name;
    bool write;
    int language;
    std::wstring text;
  } cases[] = {
      {"write and verify", true, 0,
       L"测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介, "
       L"所以此结果不能证明媒介完好.\r\n"
       L"请保留测试用文件 *.kst, 拔出并重新插入媒介, 然后再只进行一次测试\r\n"
       L"写入速度: 1,00 MByte/s\r\n"},
      {"verify only", false, 0,
       L"测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介.\r\n"
       L"只有在写入测试用文件后拔出并重新插入过媒介, 此结果才可靠\r\n"},
      {"write and verify, second language", true, 1,
       L"測試已完成,沒有發現錯誤, 但讀取的數據可能來自系統的記憶體而不是媒介, "
       L"所以此結果不能證明媒介完好.\r\n"
       L"請保留測試用檔案 *.kst, 拔出並重新插入媒介, 然後再只進行一次測試\r\n"
       L"寫入速度: 1.00 MByte/s\r\n"},
      {"verify only, second language", false, 1,
       L"測試已完成,沒有發現錯誤, 但讀取的數據可能來自系統的記憶體而不是媒介.\r\n"
       L"只有在寫入測試用檔案後拔出並重新插入過媒介, 此結果才可靠\r\n"},
  };
  // Set directly since there is no run to compose a warning; it quotes 7629, the first figure of
  // the fake volume.
  const std::wstring warning = L"警告: 只测试了 2 MByte(共 7629 MByte)\r\n";
  SetWarningText(warning.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Language = c.language;
    TestProgress& p = TestSession.progress;
    // Reset for each case so fields set by the previous case do not carry over.
    p = TestProgress();
    p.perfFrequency = 1000000000;
    p.writeStarted = c.write;
    p.writtenMB = 2;
    p.writeNowTime = 2000000000;
    p.verifyStarted = true;
    p.verifiedMB = p.okSectors = 2;
    p.verifyStartTime = 3000000000;
    p.verifyNowTime = 4000000000;
    // With no damage seen and reads not known to come from the medium, the run is unproven rather
    // than completed.
    p.readsFromMedium = false;
    // A fresh dialog per case so no control keeps text from an earlier case.
    MemoryDialog box;
    ProgressDialogState state{box};
    OnTestNotify(state, EndOfRun());
    const std::wstring readSpeed =
        c.language == 1 ? L"讀取速度: 2.00 MByte/s\r\n" : L"读取速度: 2,00 MByte/s\r\n";
    EXPECT_EQ(box.controls[IDC_RESULT_TEXT].text,
              InBox(warning + c.text + readSpeed + L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n"));
    // An unproven run is not a problem: the bar stays normal.
    EXPECT_EQ(box.controls[IDC_PROGRESS_BAR].progressState, ProgressState::kNormal);
  }

  // Damage seen is damage, whatever answered the reads.
  Language = 0;
  // Added to the last case's progress: once damage is seen the text leads with the damage line and
  // drops the memory caveat, and the end counts as a problem.
  TestSession.progress.firstErrorSeen = true;
  OnTestNotify(dialog, EndOfRun());
  // `rfind(x, 0) == 0` is a starts-with test.
  EXPECT_EQ(ResultText().rfind(warning + L"媒介可能有问题\r\n", 0), 0u) << ResultText();
  EXPECT_EQ(ResultText().find(L"内存而不是媒介"), std::wstring::npos);
  ExpectEnded(true);
}

TEST_F(Completion, ARunThatFoundDamageShowsTheReport) {
  WritePatternFile(dir.File("1.kst"), 0, 2);
  // Trace: the bit at `MB + 8` = 0x100008 is the first error offset; 2 MByte is 4096 sectors of
  // 512 bytes, so 4095 are OK and 1 is lost, counted as slightly changed since under 8 of its bits
  // differ.
  FlipBits(dir.File("1.kst"), MB + 8, 0x01);
  RunAndComplete({.doWrite = false, .sizeMB = 2});
  EXPECT_EQ(ResultText(), kWarning +
                              L"媒介可能有问题\r\n"
                              L"1,9 MByte OK (4095 扇区en)\r\n"
                              L"0,5 KByte 数据丢失 (1 扇区)\r\n"
                              L"详情:0 KByte 覆盖 (0 扇区en)\r\n"
                              L"0,5 KByte 略有变化 (< 8 位/扇区, 1 扇区)\r\n"
                              L"0 KByte 已损坏 (0 扇区en)\r\n"
                              L"0 KByte 别名内存 (0 扇区en)\r\n"
                              L"第一个错误位于偏移: 0x0000000000100008\r\n"
                              L"预期: 0x0010000000f00011\r\n"
                              L"找到: 0x0010000000f00010\r\n"
                              L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n"
                              L"读取速度: 2,00 MByte/s\r\n"
                              L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n");
  ExpectEnded(true);
}

// A medium that failed a sample read while writing and then read back whole: what it lost once
// it may lose again, so the run never reads as clean.
TEST_F(Completion, ALossFoundWhileWritingIsNeverCompletedAsClean) {
  // Marks a loss found by a sample check during writing, at 1024 MByte, on top of an otherwise
  // clean run.
  RunAndComplete({.sizeMB = 2}, [](TestProgress& p) {
    p.lossFound = true;
    p.lossFoundAtMB = 1024;
    // Write time becomes 2e9 − 1e9 = 1e9 ticks = 1 s, so 2 MB reads 2.00 MByte/s rather than 1.00.
    p.writeSampleTicks = 1000000000;  // the write speed leaves the sample checks out
  });
  EXPECT_EQ(ResultText(), InBox(kWarning + L"写入 1024 MByte 后, 抽查发现媒介丢失了已写入的数据, "
                                           L"所以提前结束了写入\r\n"
                                           L"写入速度: 2,00 MByte/s\r\n"
                                           L"读取速度: 2,00 MByte/s\r\n"
                                           L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n"));
  ExpectEnded(true);
}

// The error heads the text, and since nothing was checked, neither the warning nor the line
// below it claims any test data; nothing was written either, so there is no write speed.
TEST_F(Completion, ARunEndedByAnErrorShowsTheError) {
  // The file already exists, so creating it fails with `kErrorFileExists`; the error line quotes
  // that code's system description and its decimal value.
  MakeSparseFile(dir.File("1.kst"), 0);
  RunAndComplete({.sizeMB = 2});
  EXPECT_EQ(ResultText(), InBox(L"无法创建文件 '" + dir.WideFile("1.kst") + L"'\r\n(" +
                                SystemText(kErrorFileExists) + L" Code " +
                                std::to_wstring(kErrorFileExists) + L")\r\n" +
                                L"警告: 只测试了 0 MByte(共 15258 MByte)\r\n"
                                L"只检查了 0 MByte 的测试数据 (共 2 MByte)\r\n"
                                L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n"));
  ExpectEnded(true);
}

// A verify pass that an error ended half-way claims no MByte it did not read, in either language.
TEST_F(Completion, ARunEndedEarlySaysHowMuchItChecked) {
  // Asking for 3 MByte while the file holds only 2 makes the verify pass end in an error after 2.
  WritePatternFile(dir.File("1.kst"), 0, 2);  // 3 MByte expected: the pass finds 2
  for (int language : {0, 1}) {
    Language = language;
    RunAndComplete({.doWrite = false, .sizeMB = 3});
    const std::wstring text = ResultText();
    const std::wstring notes = language == 1 ? L"警告: 只測試了 2 MByte(共 15258 MByte)\r\n"
                                               L"只檢查了 2 MByte 的測試數據 (共 3 MByte)\r\n"
                                             : L"警告: 只测试了 2 MByte(共 15258 MByte)\r\n"
                                               L"只检查了 2 MByte 的测试数据 (共 3 MByte)\r\n";
    // The error text the session kept is the first thing in the result.
    EXPECT_EQ(text.rfind(TestSession.errorText.Get(), 0), 0u) << text;  // the error heads it
    EXPECT_NE(text.find(notes), std::wstring::npos) << text;
    // No line may claim the 3 MByte that were asked for but not read.
    EXPECT_EQ(text.find(L"只测试了 3 MByte"), std::wstring::npos);
    // The stored warning equals the first line of `notes`, up to and including its `\r\n`.
    EXPECT_EQ(std::wstring(CopyWarningText().Get()), notes.substr(0, notes.find(L"\r\n") + 2));
  }
}

TEST_F(Completion, TheDisplayFollowsARunThroughItsController) {
  // A run as both front ends drive it: the timer's updates on this thread while the worker
  // writes and verifies, then the end once the notification has come.
  SetTestSize(64);
  // Both passes are switched on directly on the session rather than through run options.
  TestSession.doWrite = TestSession.doVerify = true;
  RunController run;
  EndOfRunSignal ended;
  // The worker starts in the background; the loop below waits on the end signal 1 ms at a time and
  // refreshes the display from `run.View()` between waits, as the timer would.
  ASSERT_TRUE(run.Start(&ended));
  while (!ended.WaitFor(std::chrono::milliseconds(1))) {
    UpdateProgress(dialog, run.View());
    EXPECT_LE(controls.controls[IDC_PROGRESS_BAR].progressPosition, 100);
  }
  // Called only after the signal fired; it hands back how the run ended, which is then applied
  // like the notification.
  const RunEnd end = run.Finish();
  EXPECT_EQ(end.outcome, Outcome::kCompleted);
  EXPECT_EQ(end.errorText, std::nullopt);
  OnTestNotify(dialog, end);
  EXPECT_EQ(controls.controls[IDC_WRITE_AMOUNT].text, L"64 MByte");
  EXPECT_EQ(controls.controls[IDC_VERIFY_AMOUNT].text, L"64 MByte");
  EXPECT_EQ(controls.controls[IDC_PROGRESS_BAR].progressPosition, 100);
  ExpectEnded(false);
}

TEST_F(Completion, AStoppedRunClosesTheDialog) {
  // The callback sets `stopRequested` on the session while the worker runs.
  const RunOutcome outcome =
      RunWithWorker({.sizeMB = 4096}, [] { TestSession.progress.stopRequested = true; });
  ASSERT_TRUE(outcome.progress.stopRequested);
  const RunEnd end = EndOfRun();
  EXPECT_EQ(end.outcome, Outcome::kStopped);
  EXPECT_EQ(end.finalText,
            L"测试已停止, 结果不完整\r\n只检查了 0 MByte 的测试数据 (共 4096 MByte)\r\n");
  OnTestNotify(dialog, end);
  EXPECT_TRUE(dialog.finished);
  // Unlike the other ends, a stop closes the dialog, with `IDCANCEL` as its end code.
  EXPECT_EQ(controls.endedWith, std::vector<int>{IDCANCEL});
}

TEST_F(Completion, CopyPutsExactlyTheResultBoxOnTheClipboard) {
  // Copy takes whatever the box holds, also while a run is still going.
  controls.controls[IDC_RESULT_TEXT].text = kWarning;  // while the run goes on
  OnCopyToClipboard(dialog);
  EXPECT_EQ(controls.clipboard, kWarning);

  RunAndComplete({.sizeMB = 2});
  OnCopyToClipboard(dialog);
  EXPECT_EQ(controls.clipboard, ResultText());
  const std::wstring versionLine = L"Kestrum  V" KESTRUM_WIDE_VERSION L"\r\n";
  // The copied text ends with the version line, as the box does.
  EXPECT_EQ(controls.clipboard.substr(controls.clipboard.size() - versionLine.size()), versionLine);
}

// The final text is composed whole, whatever the length of the report's head.
TEST_F(Completion, TheLongestReportKeepsItsSummary) {
  // Each is one character short of its buffer, the longest text that fits with room for the
  // terminator.
  const std::wstring message(kMessageChars - 1, L'错');
  const std::wstring warning(kWarningChars - 1, L'警');
  SetErrorText({RunErrorKind::kRead, 1, 0, 5}, message.c_str());
  SetWarningText(warning.c_str());
  TestSession.progress.verifyStarted = TestSession.progress.firstErrorSeen = true;
  const std::wstring text = EndOfRun().finalText;
  // Message, then warning, then the damage line, in that order at the very start.
  EXPECT_EQ(text.rfind(message + warning + L"媒介可能有问题\r\n", 0), 0u);
  const std::wstring summary = L"读取速度: 0,00 KByte/s\r\nKestrum  V" KESTRUM_WIDE_VERSION L"\r\n";
  // The tail survives however long the head is; 0,00 KByte/s because no pass times were set.
  EXPECT_EQ(text.substr(text.size() - summary.size()), summary);
}

// How a run ended, decided in one place for both front ends: damage outweighs an error and a
// stop, an error a stop; a clean run is unproven where memory may have answered its reads.
TEST(DecideOutcome, EveryOutcome) {
  // Each row gives `started`, the five progress flags, `endedByError`, and the outcome they must
  // yield.
  const struct {
    bool started;
    bool firstErrorSeen, lossFound, endedByError, stopRequested, verifyStarted, readsFromMedium;
    Outcome outcome;
  } cases[] = {
      {false, false, false, false, false, false, false, Outcome::kRefused},
      {true, false, false, false, false, true, true, Outcome::kCompleted},
      {true, false, false, false, false, false, false, Outcome::kCompleted},  // no verify pass
      {true, false, false, false, false, true, false, Outcome::kUnproven},
      {true, true, false, false, false, true, false, Outcome::kDamaged},
      {true, false, true, false, false, false, false, Outcome::kDamaged},
      {true, true, false, true, true, true, true, Outcome::kDamaged},
      {true, false, false, true, false, true, false, Outcome::kError},
      {true, false, false, true, true, false, false, Outcome::kError},
      {true, false, false, false, true, true, false, Outcome::kStopped},
  };
  for (const auto& c : cases) {
    TestProgress p;
    p.firstErrorSeen = c.firstErrorSeen;
    p.lossFound = c.lossFound;
    p.stopRequested = c.stopRequested;
    p.verifyStarted = c.verifyStarted;
    p.readsFromMedium = c.readsFromMedium;
    // The case index comes from the pointer difference, so a failing row can be found in the
    // table.
    EXPECT_EQ(DecideOutcome(c.started, p, c.endedByError), c.outcome) << "case " << (&c - cases);
    // Only damage and error count as problems; unproven, stopped, completed and refused do not.
    EXPECT_EQ(ShowsProblem(c.outcome),
              c.outcome == Outcome::kDamaged || c.outcome == Outcome::kError);
  }
}
