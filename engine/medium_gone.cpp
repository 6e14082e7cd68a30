#include "engine/medium_gone.h"

#include "engine/engine_error.h"
#include "engine/space.h"

namespace {

constexpr TextPair kMediumGoneText = {
    L"媒介已停止响应, 测试已结束\r\n媒介可能已被移除或已失效, 没有数据写入其他位置\r\n",
    L"媒介已停止回應, 測試已結束\r\n媒介可能已被移除或已失效, 沒有數據寫入其他位置\r\n"};

}  // namespace

void EndRunIfMediumGone() {
  if (!TargetMediumAnswers() || !TargetOnChosenVolume()) {
    PostEngineError({RunErrorKind::kMediumGone}, PickText(kMediumGoneText));
  }
}
