/*
 * Formats a ProgressView into one line and chooses how to show it on each call: every time as a
 * marked line, redrawn in place on a terminal, and elsewhere printed only once ten seconds have
 * passed since the last printed line. A loss line is printed once, ahead of the progress.
 */
#include "cli/live_line.h"

#include "cli/options.h"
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

void LiveProgress::Show(const ProgressView& view) {
  using std::chrono::steady_clock;
  // The loss is told as it is found: with --write-all the run may go on for hours.
  if (!view.lossLine.empty() && !lossShown_) {
    // Ends a line being redrawn first, so that the loss line starts on a line of its own instead
    // of running on after it.
    output_.EndLine();
    output_.Print(view.lossLine);
    lossShown_ = true;
  }
  if (marked_) {
    output_.Print(std::wstring(1, kProgressMark) + LiveLine(view) + L"\n");
  } else if (output_.terminal()) {
    output_.Redraw(LiveLine(view));
  } else if (steady_clock::now() - lastLine_ >= std::chrono::seconds(10)) {
    output_.Print(LiveLine(view) + L"\n");
    lastLine_ = steady_clock::now();
  }
}
