/*
 * Runs the quick probe of the target's medium, and the putting back of data left by interrupted
 * probes, each only after a Yes to a question shown through the host. Both paths format a text in
 * the program's language into a fixed buffer, hand a fresh ProbeController to the host's probe
 * dialog, and show its end text with an icon chosen from the outcome. The probe path judges the
 * target through RefreshTargetStatus before and after the dialog. For no evidence, it chains into
 * StartTest as a write test.
 */
#include "ui/quick_probe.h"

#include "engine/probe_journal.h"
#include "engine/session.h"
#include "platform/text.h"
#include "target/kst_files.h"
#include "ui/target_status_display.h"

namespace {

// Capacity in wchar_t of every formatted text buffer, passed to FormatText together with the
// buffer.
constexpr size_t kTextChars = 2000;

constexpr TextPair kExplanation = {
    L"快速检查会检查 %ls 所在的整个媒介 (%ls):\r\n"
    L"- 媒介上的文件系统会被卸载, 检查结束后重新挂载;\r\n"
    L"- 检查大约需要一分钟;\r\n"
    L"- 它写入的每个位置原有的数据会先保存在这台电脑上, 检查结束后写回并核对;\r\n"
    L"- 系统可能会要求输入密码.\r\n"
    L"快速检查只能证明媒介是假容量的, 不能证明它完好. 现在开始吗?",
    L"快速檢查會檢查 %ls 所在的整個媒介 (%ls):\r\n"
    L"- 媒介上的檔案系統會被卸載, 檢查結束後重新掛載;\r\n"
    L"- 檢查大約需要一分鐘;\r\n"
    L"- 它寫入的每個位置原有的數據會先保存在這台電腦上, 檢查結束後寫回並核對;\r\n"
    L"- 系統可能會要求輸入密碼.\r\n"
    L"快速檢查只能證明媒介是假容量的, 不能證明它完好. 現在開始嗎?"};
constexpr TextPair kFullTestQuestion = {L"\r\n现在进行完整的测试 (写入并测试) 吗?",
                                        L"\r\n現在進行完整的測試 (寫入並測試) 嗎?"};
constexpr TextPair kRestoreQuestion = {
    L"有 %llu 次快速检查被中断, 它们触及的数据还没有恢复 (日志在 %ls).\r\n"
    L"请连接那些设备. 现在恢复数据吗? 可能需要输入密码.",
    L"有 %llu 次快速檢查被中斷, 它們觸及的數據還沒有恢復 (日誌在 %ls).\r\n"
    L"請連接那些裝置. 現在恢復數據嗎? 可能需要輸入密碼."};

}  // namespace

void StartQuickProbe(DialogControls& mainDialog, QuickProbeHost& host) {
  const TargetStatus status = RefreshTargetStatus(mainDialog);
  // The status is judged afresh here, so a button left enabled by an older status starts nothing.
  if (!status.ProbeOffered()) return;
  wchar_t explanation[kTextChars];
  // The first %ls takes the path label, the second the probe device converted from UTF-8.
  FormatText(explanation, kTextChars, PickText(kExplanation), status.pathLabel.c_str(),
             WideFromUtf8(status.probeDevice).c_str());
  if (!host.Ask(explanation)) return;

  // One controller for this probe only; the dialog drives it by reference until it closes.
  ProbeController controller;
  const ProbeJobEnd end = host.RunProbeDialog(controller, status.probeDevice);
  // The file system may have been mounted again elsewhere; the medium is remembered anew.
  if (TestSession.targetPath) {
    SetTargetPath(controller.Relocated(*TestSession.targetPath).c_str());
  }
  // Refreshed after the relocation, so the label and buttons show the remembered path.
  RefreshTargetStatus(mainDialog);
  // For no evidence, the verdict and the full-test question share one box, and Yes starts a write
  // test.
  if (end.result.outcome == ProbeOutcome::kNoEvidence) {
    if (host.Ask((end.text + PickText(kFullTestQuestion)).c_str())) {
      StartTest(mainDialog, host, true);
    }
    return;
  }
  // A stopped probe gets the warning icon, every other outcome the error icon.
  host.ShowMessage(end.text.c_str(), end.result.outcome == ProbeOutcome::kStopped
                                         ? MessageKind::kNote
                                         : MessageKind::kRefusal);
}

void OfferPendingRestore(QuickProbeHost& host) {
  // Only the number of journals is used, for the question.
  const size_t journals = FindPendingJournals().size();
  if (journals == 0) return;
  wchar_t question[kTextChars];
  FormatText(question, kTextChars, PickText(kRestoreQuestion),
             static_cast<unsigned long long>(journals),
             WideFromUtf8(ProbeJournalDirectory()).c_str());
  if (!host.Ask(question)) return;
  ProbeController controller;
  // The empty device makes the dialog put back every pending journal instead of probing.
  const ProbeJobEnd end = host.RunProbeDialog(controller, "");
  host.ShowMessage(end.text.c_str(), end.result.outcome == ProbeOutcome::kNoEvidence
                                         ? MessageKind::kNote
                                         : MessageKind::kRefusal);
}
