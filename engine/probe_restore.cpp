/*
 * Puts journaled regions back and decides which device a journal belongs to. RestoreRegions walks
 * the regions from the last written to the first, reading each from the journal and the device,
 * and writes and rereads only those that differ, with one sync at the end. MatchJournal accepts a
 * device of the recorded identity and size once one region holds only journal or probe data.
 * LocateJournalDevice tries the recorded path first, then, when a serial was recorded, every whole
 * device.
 */
#include "engine/probe_restore.h"

#include <cstring>

#include "engine/probe_pattern.h"
#include "platform/file.h"
#include "platform/page_memory.h"

namespace {

// Two page-aligned buffers of one piece each, freed on every path.
struct PieceBuffers {
  // Either pointer may be null when its allocation fails; ok() reports that and the destructor
  // frees only what was allocated.
  PieceBuffers()
      : device(static_cast<uint8_t*>(AllocatePages(kProbePieceBytes))),
        original(static_cast<uint8_t*>(AllocatePages(kProbePieceBytes))) {}
  ~PieceBuffers() {
    if (device) FreePages(device, kProbePieceBytes);
    if (original) FreePages(original, kProbePieceBytes);
  }
  // Not copyable, so no two objects free the same pages.
  PieceBuffers(const PieceBuffers&) = delete;
  PieceBuffers& operator=(const PieceBuffers&) = delete;
  bool ok() const { return device && original; }
  uint8_t* device;
  uint8_t* original;
};

// Whether every sector of `bytes` read at `position` is either as the journal has it or one the
// probe wrote (at its place or, on a device that wraps, at another).
bool HoldsOriginalOrProbeData(uint64_t nonce, uint64_t position, const uint8_t* now,
                              const uint8_t* original, size_t bytes) {
  for (size_t at = 0; at < bytes; at += kProbeSectorBytes) {
    // A sector as the journal has it passes without being judged.
    if (memcmp(now + at, original + at, kProbeSectorBytes) == 0) continue;
    if (JudgeProbeSector(nonce, position + at, now + at).kind == ProbeSectorKind::kOther) {
      return false;
    }
  }
  return true;
}

}  // namespace

RestoreReport RestoreRegions(BlockDevice& device, ProbeJournalReader& journal,
                             const std::function<void(uint64_t)>& progress) {
  RestoreReport report;
  PieceBuffers buffers;
  if (!buffers.ok()) {
    report.failedStep = ProbeStep::kMemory;
    report.systemCode = kErrorOutOfMemory;
    return report;
  }
  auto fail = [&report](ProbeStep step, unsigned code) {
    report.failedStep = step;
    report.systemCode = code;
    return report;
  };
  const auto& regions = journal.header().regions;
  uint64_t done = 0;
  bool allMatch = true;
  // The reverse of the journal's order, one region at a time.
  for (size_t i = regions.size(); i-- > 0;) {
    const ProbeRegion& region = regions[i];
    const size_t size = static_cast<size_t>(region.bytes);
    if (unsigned error = journal.ReadRegion(i, buffers.original)) {
      return fail(ProbeStep::kJournal, error);
    }
    if (unsigned error = device.ReadAt(region.position, buffers.device, size)) {
      return fail(ProbeStep::kReadDevice, error);
    }
    report.bytesRead += size;
    // A region that already holds its original is neither written nor counted, so a repeated
    // restore writes only what still differs.
    if (memcmp(buffers.device, buffers.original, size) != 0) {
      if (unsigned error = device.WriteAt(region.position, buffers.original, size)) {
        return fail(ProbeStep::kWriteDevice, error);
      }
      report.bytesWritten += size;
      if (unsigned error = device.ReadAt(region.position, buffers.device, size)) {
        return fail(ProbeStep::kReadDevice, error);
      }
      report.bytesRead += size;
      // Only a rewritten region that reads back different clears `allMatch`; a failed step returns
      // before it is stored.
      allMatch = allMatch && memcmp(buffers.device, buffers.original, size) == 0;
    }
    done += size;
    if (progress) progress(done);
  }
  // One sync after all writes; its failure is reported even though every write went through.
  if (unsigned error = device.Sync()) return fail(ProbeStep::kSyncDevice, error);
  report.allMatch = allMatch;
  return report;
}

JournalMatch MatchJournal(BlockDevice& device, const DeviceIdentity& identity,
                          ProbeJournalReader& journal, unsigned* systemCode) {
  const ProbeJournalHeader& header = journal.header();
  if (!(identity == header.identity) || device.bytes() != header.identity.bytes) {
    return JournalMatch::kOtherIdentity;
  }
  PieceBuffers buffers;
  if (!buffers.ok()) {
    *systemCode = kErrorOutOfMemory;
    return JournalMatch::kUnreadable;
  }
  // A device of the same identity that was changed since (or another of the same kind without
  // a serial) holds in no region what the journal or the probe put there.
  for (size_t i = 0; i < header.regions.size(); ++i) {
    const ProbeRegion& region = header.regions[i];
    const size_t size = static_cast<size_t>(region.bytes);
    // Both calls store their result in `*systemCode`, so it holds the failing code when
    // kUnreadable is returned.
    if ((*systemCode = journal.ReadRegion(i, buffers.original)) != 0 ||
        (*systemCode = device.ReadAt(region.position, buffers.device, size)) != 0) {
      return JournalMatch::kUnreadable;
    }
    // One region holding only original or probe sectors is enough to accept the device.
    if (HoldsOriginalOrProbeData(header.nonce, region.position, buffers.device,
                                 buffers.original, size)) {
      return JournalMatch::kMatches;
    }
  }
  return JournalMatch::kOtherContent;
}

std::string LocateJournalDevice(const ProbeJournalHeader& header) {
  DeviceIdentity identity;
  const bool named = QueryDeviceIdentity(header.devicePath, &identity) == 0;
  if (named && identity == header.identity) return header.devicePath;
  // Without a serial, devices of the same kind cannot be told apart, so no other device is
  // searched.
  if (!header.identity.serial.empty()) {
    for (const std::string& path : ListWholeDevices()) {
      if (QueryDeviceIdentity(path, &identity) == 0 && identity == header.identity) return path;
    }
  }
  // The recorded path is still returned when it answers with another identity; empty when nothing
  // answers.
  return named ? header.devicePath : "";
}
