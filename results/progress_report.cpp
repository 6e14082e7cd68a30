/*
 * Turns one copy of a run's progress into what the progress view shows: each begun pass's amount,
 * time and speed, the loss line, the checked line once the run has ended, and a result text.
 * ViewProgress heads that text with the medium's fault and the ending message. It builds the full
 * report through FormatResultReport only where sectors were found damaged, or a refused write was
 * followed by a verify pass; otherwise the heading and the notes alone form the text. Every piece
 * is formatted into a fixed buffer sized by the header's constants, and its wording is picked by
 * PickText for the current Language.
 */
#include "results/progress_report.h"

#include <cstdarg>
#include <cwchar>

#include "engine/run_size.h"
#include "platform/text.h"
#include "resources/version.h"
#include "results/format.h"

namespace {

// Room for one short line: a pass's amount or the continued-write line.
constexpr size_t kLineChars = 1000;

// The report: its head, the count of each class (the unreadable sectors only where there are
// any), the first wrong word where there is one, the first unreadable sector where there is
// one, and the version line.
constexpr TextPair kReportHead = {
    L"%ls%ls媒介可能有问题\r\n"
    L"%ls OK (%llu 扇区%ls)\r\n"
    L"%ls 数据丢失 (%llu 扇区%ls)\r\n"
    L"详情:%ls 覆盖 (%llu 扇区%ls)\r\n"
    L"%ls 略有变化 (< 8 位/扇区, %llu 扇区%ls)\r\n"
    L"%ls 已损坏 (%llu 扇区%ls)\r\n",
    L"%ls%ls媒介可能有問題\r\n"
    L"%ls OK (%llu 扇區%ls)\r\n"
    L"%ls 資料丟失 (%llu 扇區%ls)\r\n"
    L"詳情:%ls 覆蓋 (%llu 扇區%ls)\r\n"
    L"%ls 略有變化 (< 8 位/扇區, %llu 扇區%ls)\r\n"
    L"%ls 已損壞 (%llu 扇區%ls)\r\n"};
constexpr TextPair kUnreadableLine = {L"%ls 无法读取 (%llu 扇区%ls)\r\n",
                                      L"%ls 無法讀取 (%llu 扇區%ls)\r\n"};
constexpr TextPair kAliasedLine = {L"%ls 别名内存 (%llu 扇区%ls)\r\n",
                                   L"%ls 別名内存 (%llu 扇區%ls)\r\n"};
constexpr TextPair kFirstErrorLines = {
    L"第一个错误位于偏移: 0x%016llx\r\n"
    L"预期: 0x%016llx\r\n"
    L"找到: 0x%016llx\r\n",
    L"第一個錯誤位於偏移: 0x%016llx\r\n"
    L"預期: 0x%016llx\r\n"
    L"找到: 0x%016llx\r\n"};
constexpr TextPair kFirstUnreadableLine = {L"第一个无法读取的扇区位于偏移: 0x%016llx\r\n",
                                           L"第一個無法讀取的扇區位於偏移: 0x%016llx\r\n"};

// The two loss lines differ only in whether writing stopped at the loss; FormatLossLine picks one
// by TestSession.writeOnAfterLoss.
constexpr TextPair kLossEndedWritingLine = {
    L"写入 %llu MByte 后, 抽查发现媒介丢失了已写入的数据, 所以提前结束了写入\r\n",
    L"寫入 %llu MByte 後, 抽查發現媒介遺失了已寫入的數據, 所以提前結束了寫入\r\n"};
constexpr TextPair kCheckedLine = {L"只检查了 %llu MByte 的测试数据 (共 %llu MByte)\r\n",
                                   L"只檢查了 %llu MByte 的測試數據 (共 %llu MByte)\r\n"};
constexpr TextPair kContinuedWriteLine = {
    L"继续写入: 保留已有的 %llu MByte 测试用文件, 在其后写入\r\n",
    L"繼續寫入: 保留已有的 %llu MByte 測試用檔案, 在其後寫入\r\n"};
constexpr TextPair kLossWroteOnLine = {L"写入 %llu MByte 后, 抽查发现媒介丢失了已写入的数据\r\n",
                                       L"寫入 %llu MByte 後, 抽查發現媒介遺失了已寫入的數據\r\n"};

// A count of sectors with its size text, as the report prints them.
struct SectorAmount {
  // Sectors are 512 bytes, so 2048 sectors give the size text of 1 MiB; the product wraps only
  // above 2^55 sectors.
  explicit SectorAmount(uint64_t sectors) : count(sectors) { FormatSize(size, sectors * 512); }
  unsigned long long count;
  wchar_t size[kSizeTextChars];
};

// The amount, time and speed of one pass. The speed counts from `speedStartTime`.
PassView ViewPass(uint64_t doneMB, uint64_t skippedMB, int64_t startTime, int64_t speedStartTime,
                  int64_t nowTime, int64_t frequency, bool running) {
  wchar_t text[kLineChars];
  PassView pass;
  FormatText(text, kLineChars, L"%llu MByte", static_cast<unsigned long long>(doneMB));
  // One scratch buffer serves all three fields: each text is copied into its std::wstring before
  // the next format overwrites it.
  pass.amount = text;
  FormatPassTime(text, startTime, nowTime, frequency, running, doneMB, skippedMB);
  pass.time = text;
  // The speed counts from speedStartTime, which may differ from startTime, while the time shown
  // spans from startTime.
  FormatSpeed(text, doneMB, speedStartTime, nowTime, frequency);
  pass.speed = text;
  return pass;
}

// A text of kReportChars composed line by line.
class ReportText {
 public:
  // The buffer starts empty so that the first Add appends at its start; it must hold kReportChars.
  explicit ReportText(wchar_t* buffer) : buffer_(buffer) { buffer_[0] = L'\0'; }
  void Add(const wchar_t* format, ...) {
    // Each Add appends at the current end and gives the formatter only the room left, kReportChars
    // minus what is already written.
    const size_t length = wcslen(buffer_);
    va_list args;
    va_start(args, format);
    FormatTextV(buffer_ + length, kReportChars - length, format, args);
    va_end(args);
  }

 private:
  wchar_t* buffer_;
};

// The warning, the loss line and the checked line, as they stand above a report or a message.
void FormatNotes(wchar_t* buffer, const wchar_t* lossLine, const wchar_t* checkedLine) {
  // No warning text yields an empty first part rather than a null %ls argument.
  const FixedText<kWarningChars> warning = CopyWarningText();
  FormatText(buffer, kNotesChars, L"%ls%ls%ls", warning.Get() ? warning.Get() : L"", lossLine,
             checkedLine);
}

}  // namespace

std::wstring ContinuedWriteLine() {
  // A run that continues no earlier test files has no such line.
  if (TestSession.continueFromMB == 0) return std::wstring();
  wchar_t line[kLineChars];
  FormatText(line, kLineChars, PickText(kContinuedWriteLine),
             static_cast<unsigned long long>(TestSession.continueFromMB));
  return line;
}

const wchar_t* PluralSuffix(uint64_t count) {
  // Zero takes the plural too: a count of 0 gets "s" or "en", as any count other than one does.
  if (count == 1) return L"";
  return Language == 1 ? L"s" : L"en";
}

void FormatResultReport(wchar_t* buffer, const TestProgress& p, const wchar_t* message,
                        const wchar_t* notes) {
  const SectorAmount ok(p.okSectors);
  // Data lost is the sum of four classes: 3 overwritten and 1 corrupted sector give 4 lost.
  // Aliased offsets are not part of it.
  const SectorAmount lost(p.overwrittenSectors + p.slightlyChangedSectors + p.corruptedSectors +
                          p.unreadableSectors);
  const SectorAmount overwritten(p.overwrittenSectors);
  const SectorAmount slightlyChanged(p.slightlyChangedSectors);
  const SectorAmount corrupted(p.corruptedSectors);
  const SectorAmount unreadable(p.unreadableSectors);
  const SectorAmount aliased(p.aliasedOffsets);
  ReportText report(buffer);
  // The arguments follow the format in groups of size, count and suffix, in the order of its six
  // class lines; a null message or null notes prints as nothing.
  report.Add(PickText(kReportHead), message ? message : L"", notes ? notes : L"", ok.size, ok.count,
             PluralSuffix(ok.count), lost.size, lost.count, PluralSuffix(lost.count),
             overwritten.size, overwritten.count, PluralSuffix(overwritten.count),
             slightlyChanged.size, slightlyChanged.count, PluralSuffix(slightlyChanged.count),
             corrupted.size, corrupted.count, PluralSuffix(corrupted.count));
  // The unreadable line appears only where some sector could not be read, as does the first
  // unreadable offset further down.
  if (unreadable.count != 0) {
    report.Add(PickText(kUnreadableLine), unreadable.size, unreadable.count,
               PluralSuffix(unreadable.count));
  }
  // The aliased line is printed even for a count of zero.
  report.Add(PickText(kAliasedLine), aliased.size, aliased.count, PluralSuffix(aliased.count));
  if (p.firstErrorSeen) {
    report.Add(PickText(kFirstErrorLines), static_cast<unsigned long long>(p.firstError.offset),
               static_cast<unsigned long long>(p.firstError.expected),
               static_cast<unsigned long long>(p.firstError.found));
  }
  if (unreadable.count != 0) {
    report.Add(PickText(kFirstUnreadableLine),
               static_cast<unsigned long long>(p.firstUnreadableOffset));
  }
  // The version line is passed as an argument, not as the format, so any percent sign in it prints
  // as it stands.
  report.Add(L"%ls", kVersionLine);
}

void FormatLossLine(wchar_t* buffer, const TestProgress& p) {
  // The buffer is emptied first, so a caller that finds no loss gets an empty line.
  buffer[0] = L'\0';
  if (!p.lossFound) return;
  const TextPair& line = TestSession.writeOnAfterLoss ? kLossWroteOnLine : kLossEndedWritingLine;
  FormatText(buffer, kLossLineChars, PickText(line),
             static_cast<unsigned long long>(p.lossFoundAtMB));
}

void FormatCheckedLine(wchar_t* buffer, const TestProgress& p) {
  buffer[0] = L'\0';
  // Where the whole size was checked, the buffer is left empty.
  if (!CheckedLessThanItsSize(p)) return;
  FormatText(buffer, kCheckedLineChars, PickText(kCheckedLine),
             static_cast<unsigned long long>(p.verifiedMB),
             static_cast<unsigned long long>(TestSession.sizeMB.get()));
}

int ProgressPosition(const TestProgress& p) {
  // A total of zero would divide by zero, so it yields 0.
  if (p.progressTotalMB == 0) return 0;
  // Writing and verifying both count toward the total: 600 MByte written and 300 verified of 1200
  // give 75. Anything above 100 is held at 100.
  const uint64_t percent = (p.writtenMB + p.verifiedMB) * 100 / p.progressTotalMB;
  return percent > 100 ? 100 : static_cast<int>(percent);
}

ProgressView ViewProgress(const TestProgress& p, const wchar_t* message, bool ended) {
  ProgressView view;
  if (p.writeStarted) {
    // The write pass is passed continueFromMB as its skipped MByte, and its speed counts from
    // WriteSpeedStartTime rather than from its start.
    view.write = ViewPass(p.writtenMB, TestSession.continueFromMB, p.writeStartTime,
                          p.WriteSpeedStartTime(), p.writeNowTime, p.perfFrequency, p.writing);
  }
  if (p.verifyStarted) {
    // A verify pass skips nothing, and its speed counts from its own start.
    view.verify = ViewPass(p.verifiedMB, 0, p.verifyStartTime, p.verifyStartTime, p.verifyNowTime,
                           p.perfFrequency, p.verifying);
  }
  wchar_t lossLine[kLossLineChars];
  FormatLossLine(lossLine, p);
  view.lossLine = lossLine;
  // Initialised empty because it is filled only once the run has ended.
  wchar_t checkedLine[kCheckedLineChars] = L"";
  if (ended) FormatCheckedLine(checkedLine, p);
  // The medium's fault heads the text from the moment it happened, above what ended the run.
  const std::optional<ErrorReport> fault = CopyMediumFault();
  wchar_t heading[kHeadingChars];
  // The heading is the fault's text followed by the message; with neither, it stays empty and adds
  // nothing.
  FormatText(heading, kHeadingChars, L"%ls%ls", fault ? fault->text.Get() : L"",
             message ? message : L"");
  // After a write the medium refused, the counts of the verify pass show what it kept.
  const bool report = p.SectorDamageFound() || (p.writeFailed && p.verifyStarted);
  // A loss found while writing shows at once, ahead of the verify pass that sizes it.
  if (report || heading[0] != L'\0' || p.lossFound) {
    wchar_t notes[kNotesChars];
    FormatNotes(notes, lossLine, checkedLine);
    wchar_t text[kReportChars];
    if (report) {
      FormatResultReport(text, p, heading, notes);
    } else {
      // Without a report, the heading and the notes alone form the text.
      FormatText(text, kReportChars, L"%ls%ls", heading, notes);
    }
    // resultText is set only in this branch; elsewhere it stays empty, so the box keeps what it
    // shows.
    view.resultText = text;
  }
  view.position = ProgressPosition(p);
  return view;
}
