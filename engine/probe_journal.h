// The quick probe's journal: what every region it writes held before, kept on the computer's
// own disk with the device's identity and a checksum, so that a crash, a power cut or a pulled
// device never loses it. Written whole under a temporary name, synced and renamed into place
// before the first write to the device; removed once every region was put back and read back
// the same. Main or worker thread, one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/probe_plan.h"
#include "platform/block_device.h"
#include "platform/local_file.h"

struct ProbeJournalHeader {
  std::string devicePath;   // UTF-8, as opened
  DeviceIdentity identity;  // of the device when it was journaled
  uint64_t nonce = 0;       // the run's, to tell its own data on the device
  std::vector<ProbeRegion> regions;  // in the order written
};

// The folder of the journals: StateDirectory().
std::string ProbeJournalDirectory();
// The journals waiting to be put back, by path, oldest name first.
std::vector<std::string> FindPendingJournals();

class ProbeJournalWriter {
 public:
  // Removes the unfinished file where the journal was not committed.
  ~ProbeJournalWriter();
  // Starts the journal in `directory` (created where missing). Returns 0 or the error.
  unsigned Begin(const std::string& directory, const ProbeJournalHeader& header);
  // Adds the original content of the next region, in order (several calls may make up one).
  unsigned Add(const void* data, size_t size);
  // Ends it with its checksum, syncs it and renames it into place. Returns 0 or the error.
  unsigned Commit();
  // The committed journal's path.
  const std::string& path() const { return path_; }

 private:
  LocalFile file_;
  std::string partPath_, path_;
  uint64_t checksum_ = 0;
  bool committed_ = false;
};

class ProbeJournalReader {
 public:
  // Opens the journal at `path` and checks it whole against its checksum. Returns 0, the
  // system's error, or kErrorBadJournal for one that is cut short or damaged.
  unsigned Open(const std::string& path);
  const ProbeJournalHeader& header() const { return header_; }
  // Reads the original content of region `index` (its whole size) into `data`.
  unsigned ReadRegion(size_t index, void* data);
  // Closes the file, so that it may be removed (Windows refuses to remove an open file).
  void Close() { file_.Close(); }

 private:
  LocalFile file_;
  ProbeJournalHeader header_;
  std::vector<uint64_t> offsets_;  // where each region's content lies in the file
};

// A journal that is cut short, damaged, or not one of this program's.
inline constexpr unsigned kErrorBadJournal = 0x4B4A0001;
