// The quick probe, and the putting back of probes that were cut off, as the desktop program runs
// them: on a worker thread of its own, each medium is taken over from the desktop
// (TakeProbeDevice: its file systems unmounted, the device handed over), probed or put back from
// its journal, and given back (its file systems mounted again). The dialog asks for a view once
// a second and for the end once the worker posted WM_PROBE_NOTIFY. The controller owns the
// worker and joins it before it goes away, so no probe outlives it. User-interface thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/probe.h"
#include "platform/medium_handover.h"
#include "platform/notify.h"

inline constexpr unsigned WM_PROBE_NOTIFY = 0x501;

// What the worker does now.
enum class ProbeStage { kTaking, kProbing, kRestoring, kGivingBack, kDone };

struct ProbeJobView {
  std::wstring line;     // in the current Language
  unsigned percent = 0;  // of the whole job, for the progress bar
};

struct ProbeJobEnd {
  // A probe's result: its outcome is kRefused or kError where the device could not be had
  // (the text says why, and nothing was touched). For putting back: kNoEvidence where every
  // journal was put back, else kError.
  ProbeResult result;
  std::wstring text;  // the verdict, the refusal, or a line for each journal; lines end in CR LF
};

class ProbeController {
 public:
  ProbeController() = default;
  ~ProbeController();
  ProbeController(const ProbeController&) = delete;
  ProbeController& operator=(const ProbeController&) = delete;

  // Starts the probe of the whole device at `device` (UTF-8) or the putting back of every
  // pending journal. Returns false when no thread could be started; no notification comes then,
  // and Finish gives the error. REQUIRES: not started before.
  bool StartProbe(const std::string& device, NotifyTarget* window);
  bool StartRestore(NotifyTarget* window);

  // Asks a probe to stop: it puts the data back first. Putting back is never stopped.
  void RequestStop() { monitor_.RequestStop(); }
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

  std::string device_;  // the device a probe is for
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
