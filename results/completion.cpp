#include "results/completion.h"

#include <iterator>

#include "platform/text.h"
#include "results/format.h"

namespace {

constexpr size_t kCompletionChars = 500;  // holds the longest text with the longest warning
constexpr size_t kLineChars = 1000;

constexpr TextPair kCompletedWithWriteText = {
    L"%ls测试已完成,没有发现错误.\r\n现在可以删除测试用文件 *.kst 或再次进行测试\r\n",
    L"%ls測試已完成,沒有發現錯誤.\r\n現在可以删除測試用檔案 *.kst 或再次進行測試\r\n"};
constexpr TextPair kCompletedVerifyOnlyText = {L"%ls测试已完成,没有发现错误\r\n",
                                               L"%ls測試已完成,沒有發現錯誤\r\n"};
// The same, where a cache beyond this program's reach may have answered the reads.
constexpr TextPair kUnprovenWithWriteText = {
    L"%ls测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介, "
    L"所以此结果不能证明媒介完好.\r\n"
    L"请保留测试用文件 *.kst, 拔出并重新插入媒介, 然后再只进行一次测试\r\n",
    L"%ls測試已完成,沒有發現錯誤, 但讀取的數據可能來自系統的記憶體而不是媒介, "
    L"所以此結果不能證明媒介完好.\r\n"
    L"請保留測試用檔案 *.kst, 拔出並重新插入媒介, 然後再只進行一次測試\r\n"};
constexpr TextPair kUnprovenVerifyOnlyText = {
    L"%ls测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介.\r\n"
    L"只有在写入测试用文件后拔出并重新插入过媒介, 此结果才可靠\r\n",
    L"%ls測試已完成,沒有發現錯誤, 但讀取的數據可能來自系統的記憶體而不是媒介.\r\n"
    L"只有在寫入測試用檔案後拔出並重新插入過媒介, 此結果才可靠\r\n"};
constexpr TextPair kWriteSpeedLine = {L"写入速度: %ls\r\n", L"寫入速度: %ls\r\n"};
constexpr TextPair kReadSpeedLine = {L"读取速度: %ls\r\n", L"讀取速度: %ls\r\n"};
// Test files that end inside their last one may be what a write left that was cut off.
constexpr TextPair kEndEarlyText = {
    L"注意: 测试用文件在 %llu MByte 处就结束了 (最后一个文件不足 1024 MByte), 写入可能曾被中断. "
    L"只检查了这 %llu MByte, 而不是整个媒介\r\n",
    L"注意: 測試用檔案在 %llu MByte 處就結束了 (最後一個檔案不足 1024 MByte), 寫入可能曾被中斷. "
    L"只檢查了這 %llu MByte, 而不是整個媒介\r\n"};
constexpr TextPair kStoppedText = {L"测试已停止, 结果不完整\r\n", L"測試已停止, 結果不完整\r\n"};

// The completion message of a run that found nothing wrong, behind the warning.
std::wstring CompletionText(Outcome outcome, bool wrote, const wchar_t* warning) {
  const bool unproven = outcome == Outcome::kUnproven;
  const TextPair& text = wrote ? (unproven ? kUnprovenWithWriteText : kCompletedWithWriteText)
                               : (unproven ? kUnprovenVerifyOnlyText : kCompletedVerifyOnlyText);
  wchar_t completion[kCompletionChars];
  FormatText(completion, kCompletionChars, PickText(text), warning ? warning : L"");
  return completion;
}

std::wstring SpeedLine(const TextPair& line, uint64_t doneMB, int64_t startTime, int64_t nowTime,
                       int64_t frequency) {
  wchar_t speed[kSpeedTextChars];
  FormatSpeed(speed, doneMB, startTime, nowTime, frequency);
  wchar_t text[kLineChars];
  FormatText(text, kLineChars, PickText(line), speed);
  return text;
}

// The write and read speed lines of the passes that began, and the version line. A write pass
// that wrote nothing (a continued run whose kept data was found lost, a first write refused) has
// no speed to tell.
std::wstring SummaryText(const TestProgress& p) {
  std::wstring summary;
  if (p.writeStarted && p.writtenMB != 0) {
    summary += SpeedLine(kWriteSpeedLine, p.writtenMB, p.WriteSpeedStartTime(), p.writeNowTime,
                         p.perfFrequency);
  }
  if (p.verifyStarted) {
    summary += SpeedLine(kReadSpeedLine, p.verifiedMB, p.verifyStartTime, p.verifyNowTime,
                         p.perfFrequency);
  }
  return summary + kVersionLine;
}

}  // namespace

const wchar_t* OutcomeSummary(Outcome outcome) {
  static constexpr TextPair kSummaries[] = {
      {L"测试已完成, 没有发现错误", L"測試已完成, 沒有發現錯誤"},
      {L"测试已完成, 没有发现错误, 但读取的数据可能来自系统的内存",
       L"測試已完成, 沒有發現錯誤, 但讀取的數據可能來自系統的記憶體"},
      {L"媒介可能有问题", L"媒介可能有問題"},
      {L"测试因错误而结束", L"測試因錯誤而結束"},
      {L"测试已停止, 结果不完整", L"測試已停止, 結果不完整"},
      {L"测试没有开始", L"測試沒有開始"},
  };
  static_assert(std::size(kSummaries) == static_cast<size_t>(Outcome::kRefused) + 1);
  return PickText(kSummaries[static_cast<size_t>(outcome)]);
}

Outcome DecideOutcome(bool started, const TestProgress& p, bool endedByError) {
  // A start that could not be made for want of its medium is an error, not a refusal.
  if (!started) return endedByError ? Outcome::kError : Outcome::kRefused;
  if (p.DamageFound()) return Outcome::kDamaged;
  if (endedByError) return Outcome::kError;
  if (p.stopRequested) return Outcome::kStopped;
  if (p.verifyStarted && !p.readsFromMedium) return Outcome::kUnproven;
  return Outcome::kCompleted;
}

RunEnd EndOfRun() {
  RunEnd end;
  end.progress = CopyProgress();
  end.map = CopyRunMap();
  const TestProgress& p = end.progress;
  const wchar_t* errorText = TestSession.errorText.Get();
  // A run that went on past a failure of the medium names that failure where nothing ended it.
  const std::optional<ErrorReport> fault = CopyMediumFault();
  if (errorText != nullptr) {
    end.errorText = errorText;
    end.error = TestSession.runError;
  } else if (fault) {
    end.errorText = fault->text.Get();
    end.error = fault->error;
  }
  const FixedText<kWarningChars> warning = CopyWarningText();
  if (warning.Get() != nullptr) end.warningText = warning.Get();
  end.outcome = DecideOutcome(true, p, errorText != nullptr);
  end.testFilesEndEarly = TestSession.testFilesEndEarly;
  end.view = ViewProgress(p, errorText, true);

  // A stopped run has no result to show, unless it had found damage by then.
  if (p.stopRequested && !p.DamageFound()) {
    wchar_t checkedLine[kCheckedLineChars];
    FormatCheckedLine(checkedLine, p);
    end.finalText = std::wstring(PickText(kStoppedText)) + checkedLine;
    return end;
  }
  // The report or the error where there is one, else the completion message.
  end.finalText = end.view.resultText ? *end.view.resultText
                                      : CompletionText(end.outcome, p.writeStarted, warning.Get());
  if (end.testFilesEndEarly) {
    wchar_t line[kLineChars];
    FormatText(line, kLineChars, PickText(kEndEarlyText),
               static_cast<unsigned long long>(TestSession.sizeMB.get()),
               static_cast<unsigned long long>(p.verifiedMB));
    end.finalText += line;
  }
  end.finalText += SummaryText(p);
  // The report of a stopped run says how much it checked.
  if (p.stopRequested) end.finalText += PickText(kStoppedText);
  return end;
}
