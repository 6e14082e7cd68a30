/*
 * Keeps TestSession.sizeMB and the partial-capacity warning in step. Each rebuild asks the
 * volume's total and then clears the warning or formats it with the tested and total MByte.
 */
#include "engine/run_size.h"

#include "engine/engine_error.h"
#include "engine/session.h"
#include "engine/space.h"
#include "platform/text.h"

namespace {

constexpr TextPair kPartialCapacityWarning = {L"警告: 只测试了 %llu MByte(共 %llu MByte)\r\n",
                                              L"警告: 只測試了 %llu MByte(共 %llu MByte)\r\n"};

}  // namespace

bool IsPartialCapacity(uint64_t sizeMB, uint64_t totalMB) {
  // An unknown total never counts as partial, and neither does a size equal to the total.
  return totalMB != SPACE_UNKNOWN && totalMB != sizeMB;
}

void SetTestSize(uint64_t sizeMB) {
  TestSession.sizeMB = sizeMB;
  RebuildWarning(sizeMB);
}

void RebuildWarning(uint64_t testedMB) {
  const uint64_t totalMB = TotalSpaceMB();
  if (!IsPartialCapacity(testedMB, totalMB)) {
    SetWarningText(nullptr);
    return;
  }
  wchar_t warning[kWarningChars];
  FormatText(warning, kWarningChars, PickText(kPartialCapacityWarning),
             static_cast<unsigned long long>(testedMB), static_cast<unsigned long long>(totalMB));
  SetWarningText(warning);
}

bool CheckedLessThanItsSize(const TestProgress& progress) {
  const uint64_t sizeMB = TestSession.sizeMB;
  // A size above kLargestSizeMB came from a failed query and has nothing checked to claim. A run
  // without a verify pass is never counted here.
  return TestSession.doVerify && sizeMB <= kLargestSizeMB && progress.verifiedMB < sizeMB;
}
