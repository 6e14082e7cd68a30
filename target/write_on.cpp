/*
 * Judges whether the measured test files may be continued by three checks in order: wrong sizes, a
 * file numbered past the set, then the last MByte of the data read back through CheckTestData. The
 * first check that fails sets `flaw`; only when none fails is keptMB set, so Continuable and a
 * nonzero keptMB go together.
 */
#include "target/write_on.h"

#include "engine/failure.h"
#include "engine/sample_check.h"
#include "engine/session.h"
#include "engine/units.h"
#include "platform/text.h"
#include "target/kst_files.h"
#include "target/target_status.h"

namespace {

constexpr size_t kFlawChars = 200;

constexpr TextPair kMissizedText = {L"一个或多个测试用文件的大小不正确",
                                    L"一個或多個測試用檔案的大小不正確"};
constexpr TextPair kLastMByteText = {
    L"测试用文件的最后 1 MByte (从 %llu MByte 起) 无法完好地读回, 无法继续写入, 请删除 *.kst 文件",
    L"測試用檔案的最後 1 MByte (從 %llu MByte 起) 無法完好地讀回, 無法繼續寫入, 請删除 *.kst 檔案"};

}  // namespace

WriteOnJudgement JudgeWriteOn(uint64_t measuredMB, uint64_t files) {
  WriteOnJudgement judgement;
  if (measuredMB == TEST_FILES_MISSIZED) {
    judgement.flaw = PickText(kMissizedText);
  } else if (FindTestFileAfter(files)) {
    judgement.flaw = MissingTestFileText(files + 1);
  } else if (const SampleCheck end = CheckTestData((measuredMB - 1) * kBytesPerMB, kBytesPerMB);
             end.result != SampleResult::kIntact) {
    // The MByte read back starts at measuredMB - 1, e.g. 1024 for 1025. When it is not intact, a
    // lost medium gives its status and its status line, an error of this program's own gives the
    // check's error text, and any other failure the text that names where that last MByte starts.
    const Failure failure = JudgeFailure(end.code);
    judgement.mediumLost = MediumLostStatus(failure);
    if (judgement.mediumLost) {
      judgement.flaw = judgement.mediumLost->fileStatus;
    } else if (failure == Failure::kOwnError) {
      judgement.flaw = end.error->text.Get();
    } else {
      wchar_t flaw[kFlawChars];
      FormatText(flaw, kFlawChars, PickText(kLastMByteText),
                 static_cast<unsigned long long>(measuredMB - 1));
      judgement.flaw = flaw;
    }
  } else {
    judgement.keptMB = measuredMB;
  }
  return judgement;
}
