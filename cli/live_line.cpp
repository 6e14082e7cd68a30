#include "cli/live_line.h"

#include "engine/session.h"

namespace {

constexpr TextPair kWriteName = {L"写入", L"寫入"};
constexpr TextPair kVerifyName = {L"测试", L"測試"};

std::wstring PassPart(const TextPair& name, const std::optional<PassView>& pass) {
  if (!pass) return L"";  // not begun
  return std::wstring(PickText(name)) + L": " + pass->amount + L", " + pass->time + L", " +
         pass->speed + L" | ";
}

}  // namespace

std::wstring LiveLine(const ProgressView& view) {
  return PassPart(kWriteName, view.write) + PassPart(kVerifyName, view.verify) +
         std::to_wstring(view.position) + L"%";
}
