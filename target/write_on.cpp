#include "target/write_on.h"

#include <algorithm>

#include "engine/kst_file_name.h"
#include "engine/sample_check.h"
#include "engine/session.h"
#include "engine/transfer_buffers.h"
#include "engine/units.h"
#include "platform/text.h"
#include "target/kst_files.h"
#include "target/target_status.h"

namespace {

constexpr size_t kFlawChars = 200;

constexpr TextPair kMissizedText = {L"一个或多个测试用文件的大小不正确",
                                    L"一個或多個測試用檔案的大小不正確"};
constexpr TextPair kLastMByteText = {
    L"测试用文件的最后 %llu MByte (从 %llu MByte 起) 无法完好地读回, 无法继续写入, 请删除 *.kst 文件",
    L"測試用檔案的最後 %llu MByte (從 %llu MByte 起) 無法完好地讀回, 無法繼續寫入, 請删除 *.kst 檔案"};

// How many MByte at the end of the data to read back before writing on after it. A write cut
// off with several writes in flight may have left any of the last ones of its file unwritten;
// a file before the last was complete before the last was begun.
uint64_t EndToCheckMB(uint64_t measuredMB, uint64_t files) {
  const uint64_t inLastFileMB = measuredMB - (files - 1) * (TEST_FILE_SIZE / kBytesPerMB);
  return inLastFileMB == 0 ? 1 : std::min<uint64_t>(inLastFileMB, kTransfersInFlight);
}

bool EndReadsIntact(uint64_t fromMB, uint64_t toMB) {
  for (uint64_t mb = fromMB; mb < toMB; ++mb) {
    if (!TestDataReadsIntact(mb * kBytesPerMB, kBytesPerMB)) return false;
  }
  return true;
}

}  // namespace

WriteOnJudgement JudgeWriteOn(uint64_t measuredMB, uint64_t files) {
  WriteOnJudgement judgement;
  if (measuredMB == TEST_FILES_MISSIZED) {
    judgement.flaw = PickText(kMissizedText);
  } else if (FindTestFileAfter(files)) {
    judgement.flaw = MissingTestFileText(files + 1);
  } else if (const uint64_t endMB = EndToCheckMB(measuredMB, files);
             !EndReadsIntact(measuredMB - endMB, measuredMB)) {
    wchar_t flaw[kFlawChars];
    FormatText(flaw, kFlawChars, PickText(kLastMByteText), static_cast<unsigned long long>(endMB),
               static_cast<unsigned long long>(measuredMB - endMB));
    judgement.flaw = flaw;
  } else {
    judgement.keptMB = measuredMB;
  }
  return judgement;
}
