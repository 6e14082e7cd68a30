// Putting back the data of one probe that was cut off, from the journal it left, decided once
// for both front ends: kestrum-cli --restore opens the device itself, the desktop program has
// udisks2 hand it over (TakeProbeDevice). Main or worker thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "target/probe_device.h"

enum class RestoreEnd { kRestored, kDeviceMissing, kNotMatching, kFailed };
// Why a journal was not put back, where no system error and no refusal of the device says it.
enum class RestoreReason { kOtherIdentity, kOtherContent, kNotAllMatch, kBadJournal };

struct JournalRestore {
  RestoreEnd end = RestoreEnd::kFailed;
  std::string device;  // UTF-8: where the device was found, else the journal's name for it
  unsigned systemCode = 0;
  std::optional<RestoreReason> reason;
  std::wstring refusal;  // the text of a device that could not be opened or was refused
  bool refused = false;  // the device was refused (a partition, in use, ...), not failed
};

// Opens the device at `path` for putting back, as PrepareProbeDevice does.
using RestoreDeviceOpener = std::function<ProbeDeviceDecision(const std::string& path,
                                                              BlockDevice* device)>;

// Reads the journal at `journalPath`, finds its device (LocateJournalDevice), opens it with
// `open`, checks that it is the journal's (MatchJournal), puts every region back and reads it
// back, and removes the journal once all of them match. The journal is kept otherwise.
JournalRestore RestoreJournal(const std::string& journalPath, const RestoreDeviceOpener& open);
