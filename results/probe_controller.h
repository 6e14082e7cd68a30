// The quick probe, and the putting back of probes that were cut off, as the desktop program runs
// them, on a worker thread of its own, by one of two routes:
// - in this process, where it may open a whole device (Linux, where udisks2 hands it over; an
//   elevated program on Windows): each medium is taken over from the desktop (TakeProbeDevice:
//   its file systems unmounted, the device handed over), probed or put back from its journal,
//   and given back (its file systems mounted again);
// - in a kestrum-cli started elevated (Windows otherwise): the worker waits for it, the view
//   and a stop go through its report (results/probe_report.h), the end through its exit status.
// The dialog asks for a view once a second and for the end once the worker posted
// WM_PROBE_NOTIFY. The controller owns the worker and joins it before it goes away, so no probe
// outlives it. User-interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/probe.h"
#include "platform/medium_handover.h"
#include "platform/notify.h"
#include "results/probe_report.h"
#include "results/probe_text.h"

inline constexpr unsigned WM_PROBE_NOTIFY = 0x501;

// What the worker does now.
enum class ProbeStage { kTaking, kProbing, kRestoring, kGivingBack, kElevated, kDone };

enum class ProbeRoute { kInProcess, kElevatedProgram };

// For tests: the route and the kestrum-cli it starts, in place of those this system calls for
// (none: those again).
void SetProbeRouteForTesting(std::optional<ProbeRoute> route, const std::string& program);

struct ProbeJobEnd {
  // A probe's result: its outcome is kRefused or kError where the device could not be had
  // (the text says why, and nothing was touched). For putting back: kNoEvidence where every
  // journal was put back, else kError.
  ProbeResult result;
  std::wstring text;  // the verdict, the refusal, or a line for each journal; lines end in CR LF
};

class ProbeController {
 public:
  ProbeController();
  ~ProbeController();
  ProbeController(const ProbeController&) = delete;
  ProbeController& operator=(const ProbeController&) = delete;

  // Starts the probe of the whole device at `device` (UTF-8) or the putting back of every
  // pending journal. Returns false when no thread could be started; no notification comes then,
  // and Finish gives the error. REQUIRES: not started before.
  bool StartProbe(const std::string& device, NotifyTarget* window);
  bool StartRestore(NotifyTarget* window);

  // Asks a probe to stop: it puts the data back first. Putting back is never stopped.
  void RequestStop();
  ProbeJobView View() const;
  // The end; joins the worker. REQUIRES: the notification has arrived, or a Start returned false.
  ProbeJobEnd Finish();
  // Where `path` lies once the medium was given back (it may be mounted elsewhere). REQUIRES:
  // finished.
  std::wstring Relocated(const std::wstring& path) const;

 private:
  bool Start(NotifyTarget* window, void (ProbeController::*job)());
  void Probe();
  void Restore();
  // Gives the medium back, adding to the end's text what could not be mounted again.
  void GiveBack(MediumHandover& handover, const std::string& device);
  // Runs kestrum-cli elevated with `arguments` and its report, and takes the end from it.
  void RunElevated(std::vector<std::string> arguments);

  std::string device_;  // the device a probe is for
  ProbeRoute route_;
  std::unique_ptr<ProbeReport> report_;  // the elevated route's, made before the worker starts
  std::thread worker_;
  ProbeMonitor monitor_;
  std::atomic<ProbeStage> stage_{ProbeStage::kTaking};
  std::atomic<unsigned> journalsDone_{0};
  std::atomic<unsigned> journals_{0};
  std::chrono::steady_clock::time_point start_;
  // Written by the worker, read after it was joined.
  ProbeJobEnd end_;
  std::unique_ptr<MediumHandover> lastHandover_;  // the probe's, for Relocated
};
