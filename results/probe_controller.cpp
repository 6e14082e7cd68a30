#include "results/probe_controller.h"

#include <system_error>

#include "engine/probe_journal.h"
#include "engine/session.h"
#include "platform/text.h"
#include "results/probe_text.h"
#include "target/journal_restore.h"
#include "target/probe_device.h"

namespace {

constexpr size_t kLineChars = 500;

constexpr TextPair kTakingLine = {L"快速检查: 正在卸载 %ls, 可能需要输入密码...",
                                  L"快速檢查: 正在卸載 %ls, 可能需要輸入密碼..."};
constexpr TextPair kRestoringLine = {L"正在恢复被中断的快速检查触及的数据 (%u/%u)...",
                                     L"正在恢復被中斷的快速檢查觸及的數據 (%u/%u)..."};
constexpr TextPair kGivingBackLine = {L"正在重新挂载 %ls...", L"正在重新掛載 %ls..."};
constexpr TextPair kNotMountedText = {L"注意: %ls 的文件系统没有重新挂载 (%ls)\r\n",
                                      L"注意: %ls 的檔案系統沒有重新掛載 (%ls)\r\n"};
constexpr TextPair kNoWorkerText = {L"无法启动快速检查的线程\r\n", L"無法啟動快速檢查的線程\r\n"};

std::wstring Formatted(const TextPair& format, const std::wstring& a, const std::wstring& b = L"") {
  wchar_t text[kLineChars];
  FormatText(text, kLineChars, PickText(format), a.c_str(), b.c_str());
  return text;
}

}  // namespace

ProbeController::~ProbeController() {
  if (worker_.joinable()) worker_.join();
}

bool ProbeController::StartProbe(const std::string& device, NotifyTarget* window) {
  device_ = device;
  return Start(window, &ProbeController::Probe);
}

bool ProbeController::StartRestore(NotifyTarget* window) {
  stage_ = ProbeStage::kRestoring;
  return Start(window, &ProbeController::Restore);
}

bool ProbeController::Start(NotifyTarget* window, void (ProbeController::*job)()) {
  start_ = std::chrono::steady_clock::now();
  try {
    worker_ = std::thread([this, window, job] {
      (this->*job)();
      stage_ = ProbeStage::kDone;
      window->Post(WM_PROBE_NOTIFY);
    });
  } catch (const std::system_error&) {
    end_.result.outcome = ProbeOutcome::kError;
    end_.text = PickText(kNoWorkerText);
    return false;
  }
  return true;
}

void ProbeController::Probe() {
  lastHandover_ = std::make_unique<MediumHandover>();
  BlockDevice device;
  const ProbeDeviceDecision decision = TakeProbeDevice(device_, *lastHandover_, &device);
  ProbeResult& result = end_.result;
  if (decision.refusal != ProbeRefusal::kNone || decision.systemCode != 0) {
    result.outcome = decision.refusal != ProbeRefusal::kNone ? ProbeOutcome::kRefused
                                                             : ProbeOutcome::kError;
    result.systemCode = decision.systemCode;
    result.figures.restored = true;  // nothing was touched
    end_.text = decision.text + L"\r\n";
  } else if (monitor_.StopRequested()) {
    result.outcome = ProbeOutcome::kStopped;
    result.figures.deviceBytes = device.bytes();
    result.figures.restored = true;
    end_.text = ProbeVerdictText(WideFromUtf8(device_), result);
  } else {
    stage_ = ProbeStage::kProbing;
    result = RunProbe(device, decision.identity, ProbeJournalDirectory(), monitor_);
    end_.text = ProbeVerdictText(WideFromUtf8(device_), result);
  }
  device.Close();
  stage_ = ProbeStage::kGivingBack;
  GiveBack(*lastHandover_, device_);
}

void ProbeController::Restore() {
  const std::vector<std::string> journals = FindPendingJournals();
  journals_ = static_cast<unsigned>(journals.size());
  bool allRestored = true;
  for (const std::string& journal : journals) {
    MediumHandover handover;
    std::string taken;
    const JournalRestore restore =
        RestoreJournal(journal, [&](const std::string& path, BlockDevice* device) {
          taken = path;
          return TakeProbeDevice(path, handover, device);
        });
    end_.text += RestoreLine(journal, restore);
    allRestored = allRestored && restore.end == RestoreEnd::kRestored;
    if (!taken.empty()) GiveBack(handover, taken);
    ++journalsDone_;
  }
  end_.result.outcome = allRestored ? ProbeOutcome::kNoEvidence : ProbeOutcome::kError;
}

void ProbeController::GiveBack(MediumHandover& handover, const std::string& device) {
  if (const HandoverError error = handover.GiveBack()) {
    end_.text += Formatted(kNotMountedText, WideFromUtf8(device),
                           WideFromUtf8(error.message.empty() ? "udisks2" : error.message));
  }
}

ProbeJobView ProbeController::View() const {
  ProbeJobView view;
  const std::wstring device = WideFromUtf8(device_);
  switch (stage_.load()) {
    case ProbeStage::kTaking:
      view.line = Formatted(kTakingLine, device);
      break;
    case ProbeStage::kProbing: {
      ProbeProgress progress = monitor_.Copy();
      progress.figures.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      view.line = ProbeLiveLine(progress);
      const uint64_t share =
          progress.phaseTotal ? progress.phaseDone * 100 / progress.phaseTotal : 100;
      const auto phases = static_cast<uint64_t>(ProbePhase::kDone);
      view.percent = static_cast<unsigned>(
          (static_cast<uint64_t>(progress.phase) * 100 + std::min<uint64_t>(share, 100)) / phases);
      break;
    }
    case ProbeStage::kRestoring: {
      wchar_t text[kLineChars];
      const unsigned done = journalsDone_, all = journals_;
      FormatText(text, kLineChars, PickText(kRestoringLine), std::min(done + 1, all), all);
      view.line = text;
      view.percent = all ? done * 100 / all : 0;
      break;
    }
    case ProbeStage::kGivingBack:
      view.line = Formatted(kGivingBackLine, device);
      view.percent = 100;
      break;
    case ProbeStage::kDone:
      view.percent = 100;
      break;
  }
  return view;
}

ProbeJobEnd ProbeController::Finish() {
  if (worker_.joinable()) worker_.join();
  return end_;
}

std::wstring ProbeController::Relocated(const std::wstring& path) const {
  return lastHandover_ ? lastHandover_->Relocated(path) : path;
}
