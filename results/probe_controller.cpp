/*
 * Runs the quick probe of one device, or the putting back of every pending journal, on a worker
 * thread, either in this process or through an elevated kestrum-cli, and holds the end for the
 * dialog. Start records the start time, makes the report for the elevated route and launches the
 * worker. The worker runs Probe or Restore, sets stage_ to kDone and posts WM_PROBE_NOTIFY. While
 * it runs, the user-interface thread reads only the atomics, monitor_ and the report through View.
 * It reads end_ and lastHandover_ after Finish has joined the worker.
 */
#include "results/probe_controller.h"

#include <optional>
#include <random>
#include <system_error>

#include "engine/probe_journal.h"
#include "engine/session.h"
#include "platform/elevated_program.h"
#include "platform/error_text.h"
#include "platform/text.h"
#include "results/probe_text.h"
#include "target/journal_restore.h"
#include "target/probe_device.h"

namespace {

// Each TextPair holds the text in both languages for PickText or PickFormatted; every %ls takes a
// wide string.
constexpr TextPair kTakingLine = {L"快速检查: 正在卸载 %ls, 可能需要输入密码...",
                                  L"快速檢查: 正在卸載 %ls, 可能需要輸入密碼..."};
constexpr TextPair kGivingBackLine = {L"正在重新挂载 %ls...", L"正在重新掛載 %ls..."};
constexpr TextPair kNotMountedText = {L"注意: %ls 的文件系统没有重新挂载 (%ls)\r\n",
                                      L"注意: %ls 的檔案系統沒有重新掛載 (%ls)\r\n"};
constexpr TextPair kNoWorkerText = {L"无法启动快速检查的线程\r\n", L"無法啟動快速檢查的線程\r\n"};
constexpr TextPair kElevatingLine = {L"快速检查: 正在以管理员身份启动 kestrum-cli...",
                                     L"快速檢查: 正在以管理員身分啟動 kestrum-cli..."};
constexpr TextPair kNoReportText = {L"无法在 %ls 建立快速检查的报告文件\r\n",
                                    L"無法在 %ls 建立快速檢查的報告檔案\r\n"};
constexpr TextPair kRestoreNotAuthorizedText = {
    L"没有获得授权, 被中断的快速检查触及的数据还没有恢复 (日志保留在 %ls)\r\n",
    L"沒有獲得授權, 被中斷的快速檢查觸及的數據還沒有恢復 (日誌保留在 %ls)\r\n"};
constexpr TextPair kNotStartedText = {L"无法启动 %ls: %ls\r\n", L"無法啟動 %ls: %ls\r\n"};
constexpr TextPair kNoVerdictText = {L"%ls 没有留下结果 (退出状态 %ls)\r\n",
                                     L"%ls 沒有留下結果 (結束狀態 %ls)\r\n"};

// The route and program tests set; none in the program.
std::optional<ProbeRoute> routeForTesting;
// Empty: RunElevated starts the kestrum-cli that lies beside this program.
std::string programForTesting;

}  // namespace

// The route is read only by the constructor, so it affects controllers made afterwards; the
// program is read at each RunElevated.
void SetProbeRouteForTesting(std::optional<ProbeRoute> route, const std::string& program) {
  routeForTesting = route;
  programForTesting = program;
}

// A test's route comes first; otherwise the probe runs in this process wherever this process may
// open devices itself.
ProbeController::ProbeController()
    : route_(routeForTesting          ? *routeForTesting
             : MayOpenDevicesItself() ? ProbeRoute::kInProcess
                                      : ProbeRoute::kElevatedProgram) {}

ProbeController::~ProbeController() {
  // The worker's lambda holds `this`, so joining here keeps it from running against a destroyed
  // controller; destruction waits for the job to end.
  if (worker_.joinable()) worker_.join();
}

bool ProbeController::StartProbe(const std::string& device, NotifyTarget* window) {
  // Set before the worker starts, which reads it. A non-empty device_ is also how RunElevated
  // tells a probe from a restore.
  device_ = device;
  return Start(window, &ProbeController::Probe);
}

bool ProbeController::StartRestore(NotifyTarget* window) {
  // Set before the thread starts so the first View already shows the restoring line; a probe
  // starts in the initial kTaking stage.
  stage_ = ProbeStage::kRestoring;
  return Start(window, &ProbeController::Restore);
}

bool ProbeController::Start(NotifyTarget* window, void (ProbeController::*job)()) {
  start_ = std::chrono::steady_clock::now();
  if (route_ == ProbeRoute::kElevatedProgram) {
    // Without a report prefix the elevated route cannot talk to kestrum-cli. No thread starts then
    // and no notification comes, and Finish returns this error at once.
    const std::string prefix = NewProbeReportPrefix(std::random_device{}());
    if (prefix.empty()) {
      end_.result.outcome = ProbeOutcome::kError;
      end_.text = PickFormatted(kNoReportText, WideFromUtf8(ProbeJournalDirectory()));
      return false;
    }
    report_ = std::make_unique<ProbeReport>(prefix);
  }
  // std::thread throws std::system_error when no thread can be created.
  try {
    worker_ = std::thread([this, window, job] {
      (this->*job)();
      // Set only after the job has returned, so View shows 100 percent only once end_ is written.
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
  if (route_ == ProbeRoute::kElevatedProgram) return RunElevated({"--probe", device_});
  // A fresh handover for each probe, so Relocated answers for this probe's medium.
  lastHandover_ = std::make_unique<MediumHandover>();
  BlockDevice device;
  const ProbeDeviceDecision decision = TakeProbeDevice(device_, *lastHandover_, &device);
  ProbeResult& result = end_.result;
  // A refusal or a system error while taking the device ends the probe before anything is written.
  if (decision.refusal != ProbeRefusal::kNone || decision.systemCode != 0) {
    result.outcome =
        decision.refusal != ProbeRefusal::kNone ? ProbeOutcome::kRefused : ProbeOutcome::kError;
    result.systemCode = decision.systemCode;
    result.figures.restored = true;  // nothing was touched
    end_.text = decision.text + L"\r\n";
  } else if (monitor_.StopRequested()) {
    result.outcome = ProbeOutcome::kStopped;
    result.figures.deviceBytes = device.bytes();
    result.figures.restored = true;
    end_.text = ProbeVerdictText(WideFromUtf8(device_), result);
  } else {
    // Set before RunProbe so that View reads the monitor's progress while the probe runs.
    stage_ = ProbeStage::kProbing;
    result = RunProbe(device, decision.identity, ProbeJournalDirectory(), monitor_);
    end_.text = ProbeVerdictText(WideFromUtf8(device_), result);
  }
  device.Close();
  // Every in-process probe reaches this point, so the medium is given back after a refusal or a
  // stop as well.
  stage_ = ProbeStage::kGivingBack;
  GiveBack(*lastHandover_, device_);
}

void ProbeController::Restore() {
  if (route_ == ProbeRoute::kElevatedProgram) return RunElevated({"--restore"});
  // journals_ is stored before the loop, so View's count already has its total while the first
  // journal is put back.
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
  // With no pending journals, allRestored stays true and the outcome is kNoEvidence.
  end_.result.outcome = allRestored ? ProbeOutcome::kNoEvidence : ProbeOutcome::kError;
}

void ProbeController::GiveBack(MediumHandover& handover, const std::string& device) {
  if (const HandoverError error = handover.GiveBack()) {
    // A failure without a message is attributed to udisks2 in the text.
    end_.text += PickFormatted(kNotMountedText, WideFromUtf8(device),
                               WideFromUtf8(error.message.empty() ? "udisks2" : error.message));
  }
}

void ProbeController::RunElevated(std::vector<std::string> arguments) {
  // Only StartProbe sets device_, so an empty one means the putting back of journals.
  const bool restoring = device_.empty();
  arguments.insert(arguments.end(),
                   {"--lang", Language == 1 ? "1" : "0", "--report-to", report_->prefix()});
  const std::string program =
      programForTesting.empty() ? ProgramBesideThisOne("kestrum-cli") : programForTesting;
  ProbeResult& result = end_.result;
  stage_ = ProbeStage::kElevated;
  ElevatedProgram elevated;
  // Start returns 0 or a system code. A declined elevation refuses a probe with the not-authorized
  // text. For putting back it is an error that names the journal directory. Any other code names
  // the program and the system's error.
  if (const unsigned code = elevated.Start(program, arguments)) {
    const bool declined = code == kErrorElevationDeclined;
    result.outcome = declined && !restoring ? ProbeOutcome::kRefused : ProbeOutcome::kError;
    result.systemCode = code;
    result.figures.restored = true;  // nothing was touched
    if (!declined) {
      end_.text = PickFormatted(kNotStartedText, WideFromUtf8(program), SystemErrorText(code));
    } else if (restoring) {
      end_.text = PickFormatted(kRestoreNotAuthorizedText, WideFromUtf8(ProbeJournalDirectory()));
    } else {
      end_.text = HandoverText(device_, {HandoverFailure::kNotAuthorized, 0, ""}) + L"\r\n";
    }
    return;
  }
  int status = 0;
  // The verdict is read even when waiting failed, and the report's files are removed once it was
  // read.
  const unsigned waited = elevated.Wait(&status);
  end_.text = report_->ReadVerdict();
  report_->Remove();
  const ProbeOutcome outcome =
      waited == 0 ? ProbeOutcomeOfExitStatus(status) : ProbeOutcome::kError;
  // Putting back keeps only kNoEvidence, meaning every journal was put back; any other status
  // becomes kError, while a probe keeps the outcome of its exit status.
  result.outcome = !restoring                             ? outcome
                   : outcome == ProbeOutcome::kNoEvidence ? ProbeOutcome::kNoEvidence
                                                          : ProbeOutcome::kError;
  result.systemCode = waited;
  // No verdict left: the text names the program and its exit status instead.
  if (end_.text.empty()) {
    end_.text = PickFormatted(kNoVerdictText, WideFromUtf8(program), std::to_wstring(status));
  }
}

void ProbeController::RequestStop() {
  // The monitor serves the in-process route; report_ exists only on the elevated route.
  monitor_.RequestStop();
  // A stop that cannot be asked leaves the probe to end by itself; it puts the data back then.
  if (report_) (void)report_->AskStop();
}

ProbeJobView ProbeController::View() const {
  ProbeJobView view;
  const std::wstring device = WideFromUtf8(device_);
  switch (stage_.load()) {
    case ProbeStage::kTaking:
      view.line = PickFormatted(kTakingLine, device);
      break;
    case ProbeStage::kProbing: {
      ProbeProgress progress = monitor_.Copy();
      // The elapsed seconds are measured here from start_, not taken from the monitor's copy.
      progress.figures.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      view = ProbingView(progress);
      break;
    }
    case ProbeStage::kRestoring:
      view = RestoringView(journalsDone_, journals_);
      break;
    case ProbeStage::kElevated:
      // Before kestrum-cli first writes its progress, the line is empty and the elevating line
      // stands in.
      view = report_->ReadProgress();
      if (view.line.empty()) view.line = PickText(kElevatingLine);
      break;
    case ProbeStage::kGivingBack:
      view.line = PickFormatted(kGivingBackLine, device);
      view.percent = 100;
      break;
    case ProbeStage::kDone:
      view.percent = 100;
      break;
  }
  return view;
}

ProbeJobEnd ProbeController::Finish() {
  // After a Start that returned false there is no thread, so the join is skipped and the recorded
  // error is returned.
  if (worker_.joinable()) worker_.join();
  return end_;
}

std::wstring ProbeController::Relocated(const std::wstring& path) const {
  // Without a handover (the elevated route, or putting back) the path stays as given.
  return lastHandover_ ? lastHandover_->Relocated(path) : path;
}
