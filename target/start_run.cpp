#include "target/start_run.h"

#include <string>
#include <utility>

#include "engine/failure.h"
#include "engine/kst_file_name.h"
#include "engine/run_size.h"
#include "engine/session.h"
#include "engine/space.h"
#include "platform/storage_layers.h"
#include "platform/text.h"
#include "target/kst_files.h"
#include "target/write_on.h"

namespace {

constexpr size_t kNoteChars = 500;

constexpr TextPair kTestFilesPresentText = {L"由于此路径存在测试用文件，无法写入",
                                            L"由於此路徑存在測試用檔案,無法寫入"};
constexpr TextPair kTestFilesDamagedText = {L"无法进行测试，因为一个或多个测试用文件的大小不正确",
                                            L"無法進行測試，因為一個或多個測試用檔案的大小不正確"};
constexpr TextPair kContinueQuestionText = {
    L"此路径存在 %llu MByte 测试用文件, 可能是一次中断的写入留下的.\r\n"
    L"是否在其后继续写入, 然后测试全部测试用文件?",
    L"此路徑存在 %llu MByte 測試用檔案, 可能是一次中斷的寫入留下的.\r\n"
    L"是否在其後繼續寫入, 然後測試全部測試用檔案?"};
constexpr TextPair kNothingToContinueText = {
    L"测试用文件已有 %llu MByte, 不少于所要求的数据量, 没有可继续写入的数据",
    L"測試用檔案已有 %llu MByte, 不少於所要求的數據量, 沒有可繼續寫入的數據"};
constexpr TextPair kNoSpaceToContinueText = {
    L"测试用文件已有 %llu MByte, 媒介已没有可用空间, 没有可继续写入的数据",
    L"測試用檔案已有 %llu MByte, 媒介已沒有可用空間, 沒有可繼續寫入的數據"};
constexpr TextPair kSizeZeroText = {L"数据量不能为0!", L"數據量不能為0!"};
constexpr TextPair kNotEnoughSpaceText = {L"可用空间不足!", L"可用空間不足!"};
constexpr TextPair kPartialCapacityText = {
    L"注意: 只测试 %llu MByte,而总容量为 %llu MByte,所以此测试将无法找到所有错误.为了得到最佳结果,"
    L"请在测试前格式化媒介.(NTFS卷上保留了少量容量,因此看到此信息是正常的)",
    L"注意: 只測試 %llu MByte,而總容量為 %llu MByte,所以此測試將無法找到所有錯誤.為了得到最佳結果,"
    L"請在測試前格式化媒介.(NTFS卷上保留了少量容量,因此看到此資訊是正常的)"};

constexpr TextPair kReadsBeyondReachWriteNote = {
    L"注意: 在此文件系统 (%ls) 上, 读取的数据可能来自系统的内存而不是媒介, 本程序无法排除这一点."
    L"所以写入期间不会抽查媒介是否丢失了数据."
    L"为了得到可靠的结果, 请在写入后拔出并重新插入媒介, 然后只进行测试, "
    L"或以有权读取该设备的用户运行本程序.",
    L"注意: 在此檔案系統 (%ls) 上, 讀取的數據可能來自系統的記憶體而不是媒介, 本程式無法排除這一點."
    L"所以寫入期間不會抽查媒介是否遺失了數據."
    L"為了得到可靠的結果, 請在寫入後拔出並重新插入媒介, 然後只進行測試, "
    L"或以有權讀取該裝置的使用者執行本程式."};
constexpr TextPair kReadsBeyondReachVerifyNote = {
    L"注意: 在此文件系统 (%ls) 上, 读取的数据可能来自系统的内存而不是媒介, 本程序无法排除这一点."
    L"只有在写入测试用文件后拔出并重新插入过媒介, 测试结果才可靠, "
    L"或以有权读取该设备的用户运行本程序.",
    L"注意: 在此檔案系統 (%ls) 上, 讀取的數據可能來自系統的記憶體而不是媒介, 本程式無法排除這一點."
    L"只有在寫入測試用檔案後拔出並重新插入過媒介, 測試結果才可靠, "
    L"或以有權讀取該裝置的使用者執行本程式."};

StartDecision Refuse(StartRefusal refusal, std::wstring text, bool refreshTarget = false) {
  StartDecision decision;
  decision.refusal = refusal;
  decision.refusalText = std::move(text);
  decision.refreshTarget = refreshTarget;
  return decision;
}

StartDecision Refuse(StartRefusal refusal, const TextPair& text, bool refreshTarget = false) {
  return Refuse(refusal, PickText(text), refreshTarget);
}

std::wstring FormattedNumber(const TextPair& format, uint64_t value) {
  wchar_t text[kNoteChars];
  FormatText(text, kNoteChars, PickText(format), static_cast<unsigned long long>(value));
  return text;
}

// The start refused because the medium went away or the target moved, as `lost` says.
StartDecision RefuseForLostMedium(const TargetStatus& lost) {
  StartDecision decision;
  decision.refusal = lost.state == TargetState::kMediumGone ? StartRefusal::kMediumGone
                                                            : StartRefusal::kVolumeChanged;
  decision.refusalText = lost.fileStatus;
  decision.refreshTarget = true;
  return decision;
}

// The start refused because the target offers none such, as its status line `status` says.
StartDecision RefuseNotOffered(const TargetStatus& status, bool refreshTarget) {
  return Refuse(StartRefusal::kNotOffered, status.fileStatus, refreshTarget);
}

// Why a write test that keeps `keptMB` MByte there, with `freeMB` free (FreeSpaceMB, asked once
// for one decision), may not have the size chosen, or none where it may. Stores nothing, so that
// it also tells whether continuing test files would start.
std::optional<StartDecision> RefuseWriteSize(const std::optional<uint64_t>& chosenMB,
                                             uint64_t keptMB, uint64_t freeMB) {
  if (!chosenMB) {
    if (freeMB != 0) return std::nullopt;
    // A medium with no space left would be "tested" without a single MByte and pass.
    if (keptMB == 0) return Refuse(StartRefusal::kSizeZero, kSizeZeroText);
    return Refuse(StartRefusal::kNothingToContinue, FormattedNumber(kNoSpaceToContinueText, keptMB),
                  true);
  }
  const uint64_t sizeMB = *chosenMB;
  if (sizeMB == 0) return Refuse(StartRefusal::kSizeZero, kSizeZeroText);
  if (keptMB != 0 && sizeMB <= keptMB) {
    return Refuse(StartRefusal::kNothingToContinue, FormattedNumber(kNothingToContinueText, keptMB),
                  true);
  }
  if (sizeMB - keptMB > freeMB) {  // an unknown free space lets every size pass
    StartDecision refusal = Refuse(StartRefusal::kNotEnoughSpace, kNotEnoughSpaceText);
    refusal.freeMB = keptMB + freeMB;  // a second try then asks for all there is room for
    return refusal;
  }
  return std::nullopt;
}

// Test files in the way of a write test: refused, with the question whether to continue them
// where continuing them would start the run chosen; else with the reason why not, where the
// user chose to continue them or they may be continued (but not to that size). Or, where the
// user chose to continue them and they may be, nothing, with the MByte to keep in `keptMB`.
std::optional<StartDecision> RefuseOrContinue(const StartChoice& choice, uint64_t measuredMB,
                                              uint64_t files, uint64_t* keptMB) {
  const WriteOnJudgement writeOn = JudgeWriteOn(measuredMB, files);
  if (writeOn.mediumLost) return RefuseForLostMedium(*writeOn.mediumLost);
  if (choice.continueWrite && writeOn.Continuable()) {
    *keptMB = writeOn.keptMB;
    return std::nullopt;
  }
  StartDecision refusal = Refuse(StartRefusal::kTestFilesPresent, kTestFilesPresentText, true);
  if (!writeOn.Continuable()) {
    if (choice.continueWrite) refusal.refusalText += L"\r\n" + *writeOn.flaw;
    return refusal;
  }
  // Asked only where Yes would start the run, never to be refused after it.
  if (std::optional<StartDecision> sizeRefusal =
          RefuseWriteSize(choice.sizeMB, writeOn.keptMB, FreeSpaceMB())) {
    refusal.refusalText += L"\r\n" + sizeRefusal->refusalText;
    refusal.freeMB = sizeRefusal->freeMB;
  } else {
    refusal.continueQuestion = FormattedNumber(kContinueQuestionText, writeOn.keptMB);
  }
  return refusal;
}

// Decides the size of a write test that keeps `keptMB` MByte there and stores it, with the size
// that the partial-capacity note names in `noteMB`. Returns the refusal when the size is refused.
std::optional<StartDecision> ChooseWriteSize(const std::optional<uint64_t>& chosenMB,
                                             uint64_t keptMB, uint64_t* noteMB) {
  const uint64_t freeMB = FreeSpaceMB();
  if (std::optional<StartDecision> refusal = RefuseWriteSize(chosenMB, keptMB, freeMB)) {
    return refusal;
  }
  if (!chosenMB) {
    SetTestSize(0);
    *noteMB = freeMB == SPACE_UNKNOWN ? freeMB : keptMB + freeMB;
  } else {
    SetTestSize(*chosenMB);
    *noteMB = *chosenMB;
  }
  return std::nullopt;
}

// Where some cache beneath the file system may answer the verify pass's reads and this program
// cannot empty it, the note that says so, with what gives a verdict from the medium.
std::optional<std::wstring> ReadsBeyondReachNote(bool write) {
  const StorageLayers layers = QueryStorageLayers(TestSession.targetPath->c_str());
  if (layers.reach != MediumReach::kOutOfReach) return std::nullopt;
  const std::wstring type =
      WideFromUtf8(layers.fileSystemType.empty() ? "?" : layers.fileSystemType);
  wchar_t note[kNoteChars];
  FormatText(note, kNoteChars,
             PickText(write ? kReadsBeyondReachWriteNote : kReadsBeyondReachVerifyNote),
             type.c_str());
  return note;
}

}  // namespace

StartDecision DecideStart(const StartChoice& choice, const TargetStatus* status) {
  if (status != nullptr &&
      (status->state == TargetState::kMediumGone || status->state == TargetState::kVolumeChanged)) {
    return RefuseForLostMedium(*status);
  }
  // The medium may have gone since its status was judged: then no file there counts as missing.
  if (std::optional<TargetStatus> lost = MediumLostStatus(JudgeFailure(kNoSystemCode))) {
    return RefuseForLostMedium(*lost);
  }
  uint64_t files = 0;
  unsigned failure = 0;
  const uint64_t measuredMB = MeasureTestFiles(&files, &failure);
  if (failure != 0) {
    if (std::optional<TargetStatus> lost = MediumLostStatus(JudgeFailure(failure))) {
      return RefuseForLostMedium(*lost);
    }
    // A test file there that cannot be opened or measured: a run would check only the files
    // before it, or write over it. The target's status line says which and why.
    return RefuseNotOffered(status != nullptr ? *status : JudgeTarget(), true);
  }
  uint64_t keptMB = 0;
  if (choice.write && measuredMB != 0) {
    if (std::optional<StartDecision> refusal =
            RefuseOrContinue(choice, measuredMB, files, &keptMB)) {
      return *refusal;
    }
  }
  if (measuredMB == TEST_FILES_MISSIZED) {
    return Refuse(StartRefusal::kTestFilesDamaged, kTestFilesDamagedText, true);
  }
  if (status != nullptr && !(choice.write ? status->WriteOffered() : status->VerifyOffered())) {
    return RefuseNotOffered(*status, false);
  }

  StartDecision decision;
  if (!choice.write) {
    SetTestSize(measuredMB);  // a verify test checks what is there; no space check
  } else {
    uint64_t requestedMB = 0;
    if (std::optional<StartDecision> refusal =
            ChooseWriteSize(choice.sizeMB, keptMB, &requestedMB)) {
      return *refusal;
    }
    const uint64_t totalMB = TotalSpaceMB();
    if (IsPartialCapacity(requestedMB, totalMB)) {
      wchar_t note[kNoteChars];
      FormatText(note, kNoteChars, PickText(kPartialCapacityText),
                 static_cast<unsigned long long>(requestedMB),
                 static_cast<unsigned long long>(totalMB));
      decision.notes.push_back(note);
    }
  }
  if (std::optional<std::wstring> note = ReadsBeyondReachNote(choice.write)) {
    decision.notes.push_back(*note);
  }
  TestSession.endless = choice.endless;
  TestSession.continueFromMB = keptMB;
  TestSession.testFilesEndEarly =
      !choice.write && measuredMB < files * (TEST_FILE_SIZE >> kMBShift);
  TestSession.doWrite = choice.write;
  TestSession.doVerify = true;
  return decision;
}

std::optional<uint64_t> ParseSizeMB(const std::wstring& text) { return ParseDecimal(text); }
