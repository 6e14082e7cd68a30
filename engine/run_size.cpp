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
  return totalMB != SPACE_UNKNOWN && totalMB != sizeMB;
}

void SetTestSize(uint64_t sizeMB) {
  TestSession.sizeMB = sizeMB;
  const uint64_t totalMB = TotalSpaceMB();
  if (!IsPartialCapacity(sizeMB, totalMB)) {
    SetWarningText(nullptr);
    return;
  }
  wchar_t warning[kWarningChars];
  FormatText(warning, kWarningChars, PickText(kPartialCapacityWarning),
             static_cast<unsigned long long>(sizeMB), static_cast<unsigned long long>(totalMB));
  SetWarningText(warning);
}
