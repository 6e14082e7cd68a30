/*
 * Turns a judged failure into the end of the run, with the picked one of two texts, where the
 * medium is gone or the target moved to another volume.
 */
#include "engine/medium_gone.h"

#include "engine/engine_error.h"

namespace {

constexpr TextPair kMediumGoneText = {
    L"媒介已停止响应, 测试已结束\r\n媒介可能已被移除或已失效, 没有数据写入其他位置\r\n",
    L"媒介已停止回應, 測試已結束\r\n媒介可能已被移除或已失效, 沒有數據寫入其他位置\r\n"};
constexpr TextPair kVolumeChangedText = {
    L"目标路径已不在所选的媒介上\r\n媒介可能已被移除, 测试已停止, 以免写入其他媒介\r\n",
    L"目標路徑已不在所選的媒介上\r\n媒介可能已被移除, 測試已停止, 以免寫入其他媒介\r\n"};

}  // namespace

Failure EndRunIfMediumGone(unsigned code) {
  const Failure failure = JudgeFailure(code);
  if (failure == Failure::kMediumGone) {
    PostEngineError({RunErrorKind::kMediumGone}, PickText(kMediumGoneText));
  }
  if (failure == Failure::kVolumeChanged) {
    PostEngineError({RunErrorKind::kVolumeChanged}, PickText(kVolumeChangedText));
  }
  // PostEngineError does not return, so only kOwnError and kMediumFailed get here.
  return failure;
}
