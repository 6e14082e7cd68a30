// The quick probe of a whole device: in a minute or two it finds the kinds of fake sold most
// (those that lose or wrap around what is written past their real size), and leaves every byte
// as it found it. It can prove a fake, never that a device is sound.
//
// The order, from the plan (probe_plan.h): every region it will write is read and journaled
// (probe_journal.h) before the first write; the probe blocks are written from the highest down,
// the cache push after them; then the blocks are read back in another order, and, while nothing
// has proved a fake, the listening windows; a proof is followed by the estimate of the real size
// (probe_estimate.h); at the end, or at a stop, every region is put back (probe_restore.h).
//
// RunProbe runs on the calling thread (a front end's worker); another thread watches it
// through the ProbeMonitor and may ask it to stop, which it honours within a transfer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/block_device.h"

enum class ProbeOutcome { kFakeFound, kNoEvidence, kError, kRefused, kStopped };
enum class ProbePhase { kJournal, kWriting, kReadingBack, kEstimating, kRestoring, kDone };

struct ProbeFigures {
  uint64_t deviceBytes = 0;
  std::optional<uint64_t> realSizeBytes;  // the estimate, a lower bound; none without a fake
  std::optional<uint64_t> wrapBytes;      // where data written came back from another place
  std::optional<uint64_t> lossAtBytes;    // the lowest block that did not read back
  uint64_t regions = 0;  // the regions written: probe blocks and pieces of the cache push
  uint64_t bytesWritten = 0, bytesRead = 0;
  double seconds = 0;
  bool restored = false;  // every region put back and read back the same; the journal removed
};

// What a watching thread sees of a probe, copied under its lock.
struct ProbeProgress {
  ProbePhase phase = ProbePhase::kJournal;
  uint64_t phaseDone = 0, phaseTotal = 0;  // bytes of the current phase
  ProbeFigures figures;
};

class ProbeMonitor {
 public:
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }
  ProbeProgress Copy() const {
    std::lock_guard<std::mutex> hold(lock_);
    return progress_;
  }
  template <typename Change>
  void Update(Change change) {
    std::lock_guard<std::mutex> hold(lock_);
    change(progress_);
  }

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  ProbeProgress progress_;
};

// Which transfer failed, for the error's text.
enum class ProbeStep { kNone, kJournal, kReadDevice, kWriteDevice, kSyncDevice, kMemory };

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::kError;
  ProbeFigures figures;
  ProbeStep failedStep = ProbeStep::kNone;
  unsigned systemCode = 0;  // the failed step's error
  std::string journalPath;  // kept where the device was not given back whole; else empty
};

// Probes `device` (open, whole, at least kProbeMinimumDeviceBytes), journaling into
// `journalDirectory`. `identity` goes into the journal.
ProbeResult RunProbe(BlockDevice& device, const DeviceIdentity& identity,
                     const std::string& journalDirectory, ProbeMonitor& monitor);
