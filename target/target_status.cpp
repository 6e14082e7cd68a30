/*
 * Judges the chosen target into a TargetStatus by checks in a fixed order: no target, no
 * directory, medium gone or volume changed, free space unknown, test-file names too long, then the
 * test files measured on the medium. Each refusal on the way goes through the `refuse` lambda,
 * which sets the state, an all-space caption without the free space and the status line, and
 * returns a copy of the status built so far. Texts are pairs chosen by the current Language, and
 * those that carry a number go through Formatted. MediumLostStatus is also what write_on.cpp hands
 * back when reading the end of the data finds the medium lost.
 */
#include "target/target_status.h"

#include "engine/kst_file_name.h"
#include "engine/session.h"
#include "platform/directory.h"
#include "platform/removable_media.h"
#include "platform/text.h"
#include "target/kst_files.h"

namespace {

// Every text built by Formatted, its terminating null included, has to fit in this many wide
// characters, the size of its buffer.
constexpr size_t kCaptionChars = 64;

constexpr TextPair kNoTargetText = {L"(未选择)", L"(未選擇)"};
constexpr TextPair kAllSpaceText = {L"所有可用的空间", L"所有可用的空間"};
constexpr TextPair kAllSpaceWithFreeText = {L"所有可用的空间 (%llu MByte)",
                                            L"所有可用的空間 (%llu MByte)"};
constexpr TextPair kAccessErrorText = {L"访问路径时出错", L"訪問路徑時出錯"};
constexpr TextPair kPathTooLongText = {L"路径太长, 请选择较短的路径",
                                       L"路徑太長, 請選擇較短的路徑"};
constexpr TextPair kVolumeChangedText = {L"媒介已更换, 请重新选择路径",
                                         L"媒介已更換, 請重新選擇路徑"};
constexpr TextPair kMediumGoneText = {L"媒介已停止响应, 可能已被移除",
                                      L"媒介已停止回應, 可能已被移除"};
constexpr TextPair kNotDirectoryText = {L"所选的路径不是目录", L"所選的路徑不是目錄"};
constexpr TextPair kNotWritableText = {L"无法在此路径创建文件 (只读或无权限)",
                                       L"無法在此路徑建立檔案 (唯讀或無權限)"};
constexpr TextPair kNoTestFilesText = {L"此路径没有测试用文件存在", L"此路徑沒有測試用檔案存在"};
constexpr TextPair kPleaseDeleteText = {L"请删除 *.kst 文件", L"請删除 *.kst 檔案"};
constexpr TextPair kGapText = {L"缺少 %llu.kst, 请删除 *.kst 文件",
                               L"缺少 %llu.kst, 請删除 *.kst 檔案"};
constexpr TextPair kTestFilesPresentText = {L"存在测试用文件: %llu MByte",
                                            L"存在測試用檔案: %llu MByte."};

// Formats into a buffer on the stack and returns a copy; the value is cast to unsigned long long
// so that it matches the %llu of every format here.
std::wstring Formatted(const TextPair& format, uint64_t value) {
  wchar_t text[kCaptionChars];
  FormatText(text, kCaptionChars, PickText(format), static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::wstring MissingTestFileText(uint64_t number) { return Formatted(kGapText, number); }

// Builds a status of its own rather than adding to JudgeTarget's, so freeMB keeps its unknown
// default and the caption names no space; pathLabel falls back to the no-target text. Any other
// failure gives none, and the caller goes on judging it.
std::optional<TargetStatus> MediumLostStatus(Failure failure) {
  TargetStatus status;
  status.pathLabel = TestSession.targetPath ? *TestSession.targetPath : PickText(kNoTargetText);
  status.allSpaceCaption = PickText(kAllSpaceText);
  if (failure == Failure::kMediumGone) {
    status.state = TargetState::kMediumGone;
    status.fileStatus = PickText(kMediumGoneText);
  } else if (failure == Failure::kVolumeChanged) {
    status.state = TargetState::kVolumeChanged;
    status.fileStatus = PickText(kVolumeChangedText);
  } else {
    return std::nullopt;
  }
  return status;
}

TargetStatus JudgeTarget() {
  TargetStatus status;
  // With no target the caption is left empty, so the one shown stays as it is.
  if (!TestSession.targetPath) {
    status.pathLabel = PickText(kNoTargetText);
    return status;
  }
  status.pathLabel = *TestSession.targetPath;
  status.freeMB = FreeSpaceMB();

  // A target that cannot be tested: it is no directory (though its volume's space may be
  // known), its medium went away or it now lies on another medium than the one chosen, it
  // cannot be reached, or its test files could not be named.
  const auto refuse = [&status](TargetState state, const TextPair& text) {
    status.state = state;
    status.allSpaceCaption = PickText(kAllSpaceText);
    status.fileStatus = PickText(text);
    return status;
  };
  const wchar_t* path = TestSession.targetPath->c_str();
  // Checked before the medium and the free space, so a file is refused as no directory even where
  // its volume answers.
  if (QueryPathKind(path) == PathKind::kOther) {
    return refuse(TargetState::kNotDirectory, kNotDirectoryText);
  }
  // Judged with no system code, before the free space is looked at: an unknown free space on a
  // lost medium then says the medium is lost, not that the path cannot be reached.
  if (std::optional<TargetStatus> lost = MediumLostStatus(JudgeFailure(kNoSystemCode))) {
    return *lost;
  }
  if (status.freeMB == SPACE_UNKNOWN) return refuse(TargetState::kInaccessible, kAccessErrorText);
  // Set before the name check and kept in every status from here on, because `refuse` returns the
  // status as it stands; so the probe is offered whatever the test files.
  status.probeDevice = RemovableDeviceOf(path);
  if (!TestFileNamesFit()) return refuse(TargetState::kPathTooLong, kPathTooLongText);
  // Only a reachable target whose names fit gets a caption that names its free space, e.g. 5000
  // MByte.
  status.allSpaceCaption = Formatted(kAllSpaceWithFreeText, status.freeMB);

  uint64_t files = 0;
  unsigned failure = 0;
  const uint64_t measuredMB = MeasureTestFiles(&files, &failure);
  // A medium lost gives that status and an error of this program's own an access error; any other
  // judgement falls through to the checks on what was measured.
  if (failure != 0) {
    // Files there that could not be opened are stray only where the medium answered so.
    const Failure judged = JudgeFailure(failure);
    if (std::optional<TargetStatus> lost = MediumLostStatus(judged)) return *lost;
    if (judged == Failure::kOwnError) return refuse(TargetState::kInaccessible, kAccessErrorText);
  }
  // No data and no *.kst entry at all: a write may start only where a file can be created.
  if (measuredMB == 0 && !FindTestFiles()) {
    const bool writable = MayCreateFilesIn(path);
    status.state = writable ? TargetState::kNoTestFiles : TargetState::kNotWritable;
    status.fileStatus = PickText(writable ? kNoTestFilesText : kNotWritableText);
  } else if (measuredMB == 0 || measuredMB == TEST_FILES_MISSIZED) {
    status.state = TargetState::kStrayTestFiles;
    status.fileStatus = PickText(kPleaseDeleteText);
  } else if (FindTestFileAfter(files)) {
    // A run reads its test files up to the first missing number; what lies beyond is another's.
    status.state = TargetState::kTestFilesWithGap;
    // With 1.kst and 3.kst, `files` is 1 and 3.kst lies past it, so the line names 2.kst as
    // missing.
    status.fileStatus = MissingTestFileText(files + 1);
  } else {
    // Only a complete set sets testFilesMB, the figure its status line names.
    status.state = TargetState::kTestFilesPresent;
    status.testFilesMB = measuredMB;
    status.fileStatus = Formatted(kTestFilesPresentText, measuredMB);
  }
  return status;
}
