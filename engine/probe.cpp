/*
 * Probes a block device for capacity it does not really have. It plans blocks, a cache push and
 * listening windows from the device size and a fresh nonce, journals what the blocks and the cache
 * push hold, then writes nonce data to the blocks and the journaled bytes back over the cache push
 * and syncs. It reads everything back in shuffled order to gather evidence, estimates the real
 * size when a fake is proved, then puts the journal back and removes it only if every region
 * matched. The monitor sees each phase and its bytes; the first failure decides the outcome.
 */
#include "engine/probe.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "engine/probe_estimate.h"
#include "engine/probe_journal.h"
#include "engine/probe_pattern.h"
#include "engine/probe_plan.h"
#include "engine/probe_restore.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/page_memory.h"

namespace {

// A page-aligned buffer of one piece, freed on every path.
class PieceBuffer {
 public:
  // Run checks for a null buffer and fails with kMemory before any phase runs; the destructor
  // frees only a buffer it got.
  PieceBuffer() : data_(static_cast<uint8_t*>(AllocatePages(kProbePieceBytes))) {}
  ~PieceBuffer() {
    if (data_) FreePages(data_, kProbePieceBytes);
  }
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;
  uint8_t* get() const { return data_; }

 private:
  uint8_t* data_;
};

// One probe run: the device, its plan, the journal and the counts. Each phase returns false
// when it failed (the failure kept) or was stopped.
class ProbeRun {
 public:
  ProbeRun(BlockDevice& device, ProbeMonitor& monitor) : device_(device), monitor_(monitor) {}

  ProbeResult Run(const DeviceIdentity& identity, const std::string& journalDirectory);

 private:
  // Keeps the first failure: a failure while putting back after another is not the one to tell.
  bool Fail(ProbeStep step, unsigned code) {
    if (result_.failedStep == ProbeStep::kNone) {
      result_.failedStep = step;
      result_.systemCode = code;
    }
    return false;
  }
  bool Stopped() const { return monitor_.StopRequested(); }
  // Each phase starts its count at zero against its own total and carries the figures so far to
  // the monitor.
  void Enter(ProbePhase phase, uint64_t total) {
    monitor_.Update([&](ProbeProgress& p) {
      p.phase = phase;
      p.phaseDone = 0;
      p.phaseTotal = total;
      p.figures = result_.figures;
    });
  }
  void Advance(uint64_t bytes) {
    monitor_.Update([&](ProbeProgress& p) {
      p.phaseDone += bytes;
      p.figures = result_.figures;
    });
  }
  // Only reads that succeed count toward bytesRead, in every phase that reads, the estimate's
  // reads included.
  unsigned Read(uint64_t position, uint8_t* data, size_t size) {
    const unsigned error = device_.ReadAt(position, data, size);
    if (error == 0) result_.figures.bytesRead += size;
    return error;
  }

  bool Journal(const DeviceIdentity& identity, const std::string& directory);
  // Opens the journal for reading once, checking it whole, for the cache push and the putting
  // back alike.
  bool OpenJournal() {
    // Write opens the journal for the cache push; Restore reuses that open reader, or opens it
    // itself when Write stopped or failed first.
    if (journalOpen_) return true;
    if (unsigned error = journal_.Open(journalPath_)) return Fail(ProbeStep::kJournal, error);
    journalOpen_ = true;
    return true;
  }
  bool Write();
  bool ReadBack();
  void Estimate();
  void Restore();

  BlockDevice& device_;
  ProbeMonitor& monitor_;
  ProbeResult result_;
  ProbePlan plan_;
  std::vector<ProbeRegion> regions_;  // in the order written: the blocks, then the cache push
  uint64_t nonce_ = 0;
  std::string journalPath_;
  ProbeJournalReader journal_;
  bool journalOpen_ = false;
  ProbeEvidence evidence_;
  bool estimated_ = false;  // a fake was proved and its size estimated
  PieceBuffer buffer_;
};

bool ProbeRun::Journal(const DeviceIdentity& identity, const std::string& directory) {
  // The device's content of every region to be written, blocks and cache push alike, is committed
  // to the journal before any write, so that Restore can put it back.
  Enter(ProbePhase::kJournal, plan_.blockBytes + plan_.cachePushBytes);
  ProbeJournalWriter journal;
  if (unsigned error = journal.Begin(directory, {device_.path(), identity, nonce_, regions_})) {
    return Fail(ProbeStep::kJournal, error);
  }
  for (const ProbeRegion& region : regions_) {
    if (Stopped()) return false;
    const size_t size = static_cast<size_t>(region.bytes);
    if (unsigned error = Read(region.position, buffer_.get(), size)) {
      return Fail(ProbeStep::kReadDevice, error);
    }
    if (unsigned error = journal.Add(buffer_.get(), size)) return Fail(ProbeStep::kJournal, error);
    Advance(size);
  }
  if (unsigned error = journal.Commit()) return Fail(ProbeStep::kJournal, error);
  journalPath_ = journal.path();
  return true;
}

bool ProbeRun::Write() {
  Enter(ProbePhase::kWriting, plan_.blockBytes + plan_.cachePushBytes);
  // Each block's data follows from the nonce and its position, so ReadBack can judge every sector
  // without keeping what was written.
  for (const ProbeRegion& block : plan_.blocks) {
    if (Stopped()) return false;
    const size_t size = static_cast<size_t>(block.bytes);
    FillProbeData(nonce_, block.position, buffer_.get(), size);
    if (unsigned error = device_.WriteAt(block.position, buffer_.get(), size)) {
      return Fail(ProbeStep::kWriteDevice, error);
    }
    result_.figures.bytesWritten += size;
    ++result_.figures.regions;
    Advance(size);
  }
  // The cache push writes back what the journal holds, which is what the device held.
  if (!OpenJournal()) return false;
  for (size_t i = plan_.blocks.size(); i < regions_.size(); ++i) {
    if (Stopped()) return false;
    const size_t size = static_cast<size_t>(regions_[i].bytes);
    if (unsigned error = journal_.ReadRegion(i, buffer_.get())) {
      return Fail(ProbeStep::kJournal, error);
    }
    if (unsigned error = device_.WriteAt(regions_[i].position, buffer_.get(), size)) {
      return Fail(ProbeStep::kWriteDevice, error);
    }
    result_.figures.bytesWritten += size;
    ++result_.figures.regions;
    Advance(size);
  }
  if (unsigned error = device_.Sync()) return Fail(ProbeStep::kSyncDevice, error);
  return true;
}

bool ProbeRun::ReadBack() {
  Enter(ProbePhase::kReadingBack, plan_.blockBytes + plan_.listeningBytes);
  // Seeded by the nonce, so one run always shuffles the same way; the windows take the random
  // numbers after those used for the blocks.
  std::mt19937_64 random(nonce_);
  // Blocks in an order of their own: never the order written, nor its reverse.
  std::vector<ProbeRegion> blocks = plan_.blocks;
  std::shuffle(blocks.begin(), blocks.end(), random);
  std::vector<ProbeRegion> windows = plan_.listening;
  std::shuffle(windows.begin(), windows.end(), random);
  for (const ProbeRegion& block : blocks) {
    if (Stopped()) return false;
    const size_t size = static_cast<size_t>(block.bytes);
    if (unsigned error = Read(block.position, buffer_.get(), size)) {
      return Fail(ProbeStep::kReadDevice, error);
    }
    // A block is intact only if every one of its sectors is. A sector holding another position's
    // data is kept as foreign, with the position it was written for.
    bool intact = true;
    for (size_t at = 0; at < size; at += kProbeSectorBytes) {
      const ProbeSector sector = JudgeProbeSector(nonce_, block.position + at, buffer_.get() + at);
      intact = intact && sector.kind == ProbeSectorKind::kIntact;
      if (sector.kind == ProbeSectorKind::kForeign) {
        evidence_.foreign.push_back({block.position + at, sector.writtenAt});
      }
    }
    evidence_.blocks.push_back({block.position, block.bytes, intact});
    Advance(size);
  }
  // A write that came back at a place never written proves wrap-around; no need to look on
  // once the blocks proved a fake.
  for (const ProbeRegion& window : windows) {
    // The blocks' verdicts are already in evidence_, so a proved fake skips the windows; a stop
    // ends the loop as well.
    if (evidence_.FakeProved() || Stopped()) break;
    const size_t size = static_cast<size_t>(window.bytes);
    if (unsigned error = Read(window.position, buffer_.get(), size)) {
      return Fail(ProbeStep::kReadDevice, error);
    }
    for (size_t at = 0; at < size; at += kProbeSectorBytes) {
      const ProbeSector sector = JudgeProbeSector(nonce_, window.position + at, buffer_.get() + at);
      if (sector.kind == ProbeSectorKind::kForeign) {
        evidence_.foreign.push_back({window.position + at, sector.writtenAt});
      }
    }
    Advance(size);
  }
  // A stop anywhere in ReadBack makes it false, so Estimate is skipped and the outcome becomes
  // kStopped unless a step failed.
  return !Stopped();
}

void ProbeRun::Estimate() {
  Enter(ProbePhase::kEstimating, 0);
  const SizeEstimate estimate =
      EstimateRealSize(evidence_, [this](uint64_t position, ProbeSector* sector) {
        // Reads the aligned page around the sector the estimate asks about and judges the sector
        // inside it. With an alignment of 4096, position 10240 reads page 8192 and judges the
        // bytes from 2048 in.
        const uint64_t page = position / BlockDevice::kAlignment * BlockDevice::kAlignment;
        if (unsigned error = Read(page, buffer_.get(), BlockDevice::kAlignment)) return error;
        *sector = JudgeProbeSector(nonce_, position, buffer_.get() + (position - page));
        return 0u;
      });
  result_.figures.realSizeBytes = estimate.realSizeBytes;
  result_.figures.wrapBytes = estimate.wrapBytes;
  result_.figures.lossAtBytes = estimate.lossAtBytes;
  estimated_ = true;
}

void ProbeRun::Restore() {
  // A journal that cannot be opened records kJournal and leaves restored false, so Run returns the
  // journal's path in the result.
  if (!OpenJournal()) return;
  Enter(ProbePhase::kRestoring, plan_.blockBytes + plan_.cachePushBytes);
  uint64_t reported = 0;
  // The callback gets the bytes done so far; only the growth since the last call is advanced.
  const RestoreReport report = RestoreRegions(device_, journal_, [&](uint64_t done) {
    Advance(done - reported);
    reported = done;
  });
  result_.figures.bytesRead += report.bytesRead;
  result_.figures.bytesWritten += report.bytesWritten;
  journal_.Close();
  if (report.failedStep != ProbeStep::kNone) {
    Fail(report.failedStep, report.systemCode);
  } else if (report.allMatch && RemoveDurably(journalPath_) == 0) {
    result_.figures.restored = true;
  }
}

ProbeResult ProbeRun::Run(const DeviceIdentity& identity, const std::string& journalDirectory) {
  const int64_t start = PerfCounter();
  nonce_ = NewProbeNonce();
  plan_ = PlanProbe(device_.bytes(), nonce_);
  // regions_ lists the blocks, then the cache push; the journal stores them in that order, and
  // Write reads the push back by index from plan_.blocks.size() on.
  regions_ = plan_.blocks;
  regions_.insert(regions_.end(), plan_.cachePush.begin(), plan_.cachePush.end());
  result_.figures.deviceBytes = device_.bytes();
  if (!buffer_.get()) {
    Fail(ProbeStep::kMemory, kErrorOutOfMemory);
  } else if (!Journal(identity, journalDirectory)) {
    // Nothing was written: the device is as it was, and no journal is left.
    result_.figures.restored = true;
  } else {
    // Restore runs whenever the journal was committed, even after a write or read-back that failed
    // or stopped. Estimate runs only after a read-back that finished and proved a fake.
    if (Write() && ReadBack() && evidence_.FakeProved()) Estimate();
    Restore();
    if (!result_.figures.restored) result_.journalPath = journalPath_;
  }
  result_.figures.seconds =
      static_cast<double>(PerfCounter() - start) / static_cast<double>(PerfFrequency());
  // The first branch that holds decides. A failure, even one in Restore after a fake was
  // estimated, gives kError. A fake estimated before a stop still gives kFakeFound.
  if (result_.failedStep != ProbeStep::kNone) {
    result_.outcome = ProbeOutcome::kError;
  } else if (estimated_) {
    result_.outcome = ProbeOutcome::kFakeFound;
  } else if (Stopped()) {
    result_.outcome = ProbeOutcome::kStopped;
  } else {
    result_.outcome = ProbeOutcome::kNoEvidence;
  }
  Enter(ProbePhase::kDone, 0);
  return result_;
}

}  // namespace

ProbeResult RunProbe(BlockDevice& device, const DeviceIdentity& identity,
                     const std::string& journalDirectory, ProbeMonitor& monitor) {
  ProbeRun run(device, monitor);
  return run.Run(identity, journalDirectory);
}
