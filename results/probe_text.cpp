/*
 * Builds the quick probe's texts from engine results: the live progress line and view, the
 * restoring view, the verdict, one line for each journal put back, and the note on pending
 * journals. Each text is picked in the current language through PickText or PickFormatted. Sizes
 * go through FormatSize, and durations go through FormatDuration rounded to whole seconds. The
 * tables kPhaseNames, kSteps, kRestoreLines and kRestoreReasons are indexed by casting ProbePhase,
 * the failed step, RestoreEnd and the restore reason, so their order must follow those enums.
 */
#include "results/probe_text.h"

#include <algorithm>

#include "engine/session.h"
#include "platform/error_text.h"
#include "platform/text.h"
#include "results/format.h"

namespace {

constexpr size_t kLineChars = 1000;

// Indexed by static_cast<size_t>(progress.phase).
constexpr TextPair kPhaseNames[] = {
    {L"读取原有数据", L"讀取原有數據"}, {L"写入", L"寫入"},         {L"读回", L"讀回"},
    {L"估算容量", L"估算容量"},         {L"恢复数据", L"恢復數據"}, {L"完成", L"完成"},
};
constexpr TextPair kLiveLine = {L"快速检查: %ls %llu%% | 已写入 %ls, 已读取 %ls | %ls",
                                L"快速檢查: %ls %llu%% | 已寫入 %ls, 已讀取 %ls | %ls"};

constexpr TextPair kRestoringLine = {L"正在恢复被中断的快速检查触及的数据 (%u/%u)...",
                                     L"正在恢復被中斷的快速檢查觸及的數據 (%u/%u)..."};

constexpr TextPair kFakeText = {
    L"快速检查发现这是一个假容量的媒介: 它声称有 %ls, 但实际容量估计只有约 %ls "
    L"(在此以下写入的数据都能完整读回).\r\n",
    L"快速檢查發現這是一個假容量的媒介: 它聲稱有 %ls, 但實際容量估計只有約 %ls "
    L"(在此以下寫入的數據都能完整讀回).\r\n"};
constexpr TextPair kWrapLine = {L"写入 %ls 处之后的数据会覆盖前面的数据 (地址环绕).\r\n",
                                L"寫入 %ls 處之後的數據會覆蓋前面的數據 (位址環繞).\r\n"};
constexpr TextPair kLossLine = {L"写入 %ls 处的数据无法读回.\r\n",
                                L"寫入 %ls 處的數據無法讀回.\r\n"};
constexpr TextPair kNoEvidenceText = {
    L"快速检查在它触及的部分中没有发现假容量的迹象.\r\n"
    L"这不能证明媒介完好: 有些假容量的媒介只有在写满后才会丢失数据. 请进行完整的测试\r\n",
    L"快速檢查在它觸及的部分中沒有發現假容量的跡象.\r\n"
    L"這不能證明媒介完好: 有些假容量的媒介只有在寫滿後才會遺失數據. 請進行完整的測試\r\n"};
constexpr TextPair kStoppedText = {L"快速检查已停止, 没有结果\r\n",
                                   L"快速檢查已停止, 沒有結果\r\n"};
constexpr TextPair kErrorText = {L"快速检查因错误而结束 (%ls): %ls\r\n",
                                 L"快速檢查因錯誤而結束 (%ls): %ls\r\n"};
// Indexed by result.failedStep; its first entry is empty.
constexpr TextPair kSteps[] = {
    {L"", L""},
    {L"日志", L"日誌"},
    {L"读取设备", L"讀取裝置"},
    {L"写入设备", L"寫入裝置"},
    {L"同步设备", L"同步裝置"},
    {L"内存", L"記憶體"},
};
constexpr TextPair kRestoredText = {L"%ls 上被触及的数据已全部恢复原样并核对无误\r\n",
                                    L"%ls 上被觸及的數據已全部恢復原樣並核對無誤\r\n"};
constexpr TextPair kNotRestoredText = {
    L"注意: %ls 上被触及的数据还没有全部恢复. 原有数据保存在 %ls, "
    L"重新连接设备后请运行 kestrum-cli --restore\r\n",
    L"注意: %ls 上被觸及的數據還沒有全部恢復. 原有數據保存在 %ls, "
    L"重新連接裝置後請執行 kestrum-cli --restore\r\n"};
constexpr TextPair kFiguresLine = {L"写入 %ls, 读取 %ls, 用时 %ls\r\n",
                                   L"寫入 %ls, 讀取 %ls, 用時 %ls\r\n"};

// Indexed by RestoreEnd; every form takes the device, the journal and a reason, in that order.
constexpr TextPair kRestoreLines[] = {
    {L"%ls: 数据已恢复并核对无误, 日志 %ls 已删除\r\n",
     L"%ls: 數據已恢復並核對無誤, 日誌 %ls 已刪除\r\n"},
    {L"%ls: 找不到设备, 日志 %ls 保留%ls\r\n", L"%ls: 找不到裝置, 日誌 %ls 保留%ls\r\n"},
    {L"%ls: 设备与日志 %ls 不符, 没有恢复 (%ls)\r\n",
     L"%ls: 裝置與日誌 %ls 不符, 沒有恢復 (%ls)\r\n"},
    {L"%ls: 无法恢复, 日志 %ls 保留: %ls\r\n", L"%ls: 無法恢復, 日誌 %ls 保留: %ls\r\n"},
};

constexpr TextPair kPendingJournalsNote = {
    L"注意: 有 %llu 次快速检查被中断, 它们触及的数据还没有恢复 (日志在 %ls). "
    L"请连接那些设备并运行 kestrum-cli --restore\r\n",
    L"注意: 有 %llu 次快速檢查被中斷, 它們觸及的數據還沒有恢復 (日誌在 %ls). "
    L"請連接那些裝置並執行 kestrum-cli --restore\r\n"};

constexpr TextPair kRestoreReasons[] = {
    {L"它的大小, 型号或序列号与日志中的不同", L"它的大小, 型號或序號與日誌中的不同"},
    {L"它上面的数据在快速检查之后已被改变", L"它上面的數據在快速檢查之後已被改變"},
    {L"写回的数据读回时不一致", L"寫回的數據讀回時不一致"},
    {L"日志已损坏或不完整", L"日誌已損壞或不完整"},
};

std::wstring Size(uint64_t bytes) {
  // kSizeTextChars is the buffer FormatSize requires.
  wchar_t text[kSizeTextChars];
  FormatSize(text, bytes);
  return text;
}

std::wstring Duration(double seconds) {
  wchar_t text[64];
  // Adding 0.5 rounds to the nearest second: 59.5 s becomes 60 and shows as "1:00 min".
  FormatDuration(text, 64, static_cast<uint64_t>(seconds + 0.5));
  return text;
}

}  // namespace

std::wstring ProbeLiveLine(const ProbeProgress& progress) {
  // The share of the current phase in percent, or 100 when the phase has no total. Example: 3 of 4
  // gives 75, and values above 100 are capped below.
  const uint64_t share = progress.phaseTotal ? progress.phaseDone * 100 / progress.phaseTotal : 100;
  wchar_t text[kLineChars];
  FormatText(text, kLineChars, PickText(kLiveLine),
             PickText(kPhaseNames[static_cast<size_t>(progress.phase)]),
             static_cast<unsigned long long>(std::min<uint64_t>(share, 100)),
             Size(progress.figures.bytesWritten).c_str(), Size(progress.figures.bytesRead).c_str(),
             Duration(progress.figures.seconds).c_str());
  return text;
}

ProbeJobView ProbingView(const ProbeProgress& progress) {
  // The overall percent spreads each phase over an equal part, with phases being
  // ProbePhase::kDone's value. Example with phases = 5: phase 2 at share 50 gives (200 + 50) / 5 =
  // 50.
  const uint64_t share = progress.phaseTotal ? progress.phaseDone * 100 / progress.phaseTotal : 100;
  const auto phases = static_cast<uint64_t>(ProbePhase::kDone);
  return {
      ProbeLiveLine(progress),
      static_cast<unsigned>(
          (static_cast<uint64_t>(progress.phase) * 100 + std::min<uint64_t>(share, 100)) / phases)};
}

ProbeJobView RestoringView(unsigned done, unsigned all) {
  wchar_t text[kLineChars];
  // The count shows the journal being worked on, capped at the total. Example: 0 of 3 shows
  // "(1/3)" at 0 percent, and 3 of 3 shows "(3/3)" at 100; a total of 0 gives 0 percent.
  FormatText(text, kLineChars, PickText(kRestoringLine), std::min(done + 1, all), all);
  return {text, all ? done * 100 / all : 0};
}

std::wstring ProbeVerdictText(const std::wstring& device, const ProbeResult& result) {
  const ProbeFigures& f = result.figures;
  std::wstring text;
  switch (result.outcome) {
    case ProbeOutcome::kFakeFound:
      // Without a real size the text shows a size of 0.
      text = PickFormatted(kFakeText, Size(f.deviceBytes), Size(f.realSizeBytes.value_or(0)));
      if (f.wrapBytes) text += PickFormatted(kWrapLine, Size(*f.wrapBytes));
      if (f.lossAtBytes) text += PickFormatted(kLossLine, Size(*f.lossAtBytes));
      break;
    case ProbeOutcome::kNoEvidence:
      text = PickText(kNoEvidenceText);
      break;
    case ProbeOutcome::kStopped:
      text = PickText(kStoppedText);
      break;
    case ProbeOutcome::kError:
    // A refusal and an error share one text, naming the step that failed and the system's error.
    case ProbeOutcome::kRefused:
      text = PickFormatted(kErrorText, PickText(kSteps[static_cast<size_t>(result.failedStep)]),
                           SystemErrorText(result.systemCode));
      break;
  }
  // The figures line follows every outcome. A restore note follows only when the data was put back
  // or a journal path is known.
  text += PickFormatted(kFiguresLine, Size(f.bytesWritten), Size(f.bytesRead), Duration(f.seconds));
  if (f.restored) {
    text += PickFormatted(kRestoredText, device);
  } else if (!result.journalPath.empty()) {
    text += PickFormatted(kNotRestoredText, device, WideFromUtf8(result.journalPath));
  }
  return text;
}

std::wstring RestoreLine(const std::string& journal, const JournalRestore& restore) {
  std::wstring reason;
  // A system code comes first, then a known reason, and otherwise the refusal text as given.
  if (restore.systemCode != 0) {
    reason = SystemErrorText(restore.systemCode);
  } else if (restore.reason) {
    reason = PickText(kRestoreReasons[static_cast<size_t>(*restore.reason)]);
  } else {
    reason = restore.refusal;
  }
  return PickFormatted(kRestoreLines[static_cast<size_t>(restore.end)],
                       WideFromUtf8(restore.device), WideFromUtf8(journal), reason);
}

std::wstring PendingJournalsNote(size_t count, const std::wstring& directory) {
  wchar_t text[kLineChars];
  // The count is widened to unsigned long long to match %llu.
  FormatText(text, kLineChars, PickText(kPendingJournalsNote),
             static_cast<unsigned long long>(count), directory.c_str());
  return text;
}
