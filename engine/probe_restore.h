// Putting a device back as its probe journal says it was: at the end of every probe, and for a
// journal that a crash, a power cut or a pulled device left (kestrum-cli --restore, the desktop
// program at its start). Main or worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/probe.h"
#include "engine/probe_journal.h"
#include "platform/block_device.h"

struct RestoreReport {
  bool allMatch = false;  // every region reads back as the journal has it
  ProbeStep failedStep = ProbeStep::kNone;
  unsigned systemCode = 0;
  uint64_t bytesRead = 0, bytesWritten = 0;
};

// Goes through the journal's regions in the reverse order of their writing: reads each, writes
// the journal's content where it differs, and reads it back to compare. `progress` hears the
// bytes of regions done. Stops at the first failure of a transfer; a region that reads back
// otherwise after its write leaves allMatch false, and the others are still put back.
RestoreReport RestoreRegions(BlockDevice& device, ProbeJournalReader& journal,
                             const std::function<void(uint64_t)>& progress);

enum class JournalMatch {
  kMatches,
  kOtherIdentity,  // another size, model or serial
  kOtherContent,   // no region holds what the journal or the probe left there: another device
  kUnreadable,     // the device failed a read (systemCode)
};

// Whether `device` is the one `journal` was made of.
JournalMatch MatchJournal(BlockDevice& device, const DeviceIdentity& identity,
                          ProbeJournalReader& journal, unsigned* systemCode);

// Where the device a journal names is now: its path where its identity is the same, else the
// whole device of that identity found under another name (a replug; only for identities with a
// serial), else its path where something of another identity is there now (MatchJournal refuses
// it), else empty: the device is missing.
std::string LocateJournalDevice(const ProbeJournalHeader& header);
