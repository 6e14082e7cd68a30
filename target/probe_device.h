// Whether a device may be probed, decided once for both front ends: a refusal with its kind and
// text, or the device opened for the probe with its identity. Main thread.
#pragma once

#include <string>

#include "platform/block_device.h"
#include "platform/medium_handover.h"

enum class ProbeRefusal {
  kNone,
  kNotFound,    // no such device
  kNotDevice,   // not a block device
  kPartition,   // a partition, not the whole device
  kSystemDisk,  // holds /, /boot, /home, swap or the journal
  kMounted,     // holds a mounted file system
  kInUse,       // another program holds it exclusively
  kTooSmall,    // under 64 MiB
};

struct ProbeDeviceDecision {
  ProbeRefusal refusal = ProbeRefusal::kNone;
  std::wstring text;  // the refusal's, or the error's where the device could not be opened
  unsigned systemCode = 0;  // an open that failed for another reason: an error, not a refusal
  DeviceIdentity identity;
};

// Judges the device at `path` (UTF-8) and, where nothing refuses it, opens it into `device`
// (REQUIRES: not open). Where `device` was handed over already open (udisks2), pass it open:
// only its size and the system's disks are judged then.
ProbeDeviceDecision PrepareProbeDevice(const std::string& path, BlockDevice* device);

// The desktop program's way to the same: `handover` takes the medium over from the desktop
// (unmounting its file systems and having the device opened for this program), and the device
// handed over is judged. Where the handover fails, the decision carries its text, with a system
// code (the handover's own, or kErrorHandover) that makes it an error; where the device is
// refused, it is closed again. Either way the caller gives the medium back (GiveBack).
ProbeDeviceDecision TakeProbeDevice(const std::string& path, MediumHandover& handover,
                                    BlockDevice* device);

// The code of a handover that failed without a system error of its own.
inline constexpr unsigned kErrorHandover = 0x4B480001;

// The text of a handover that failed, for the device at `path`.
std::wstring HandoverText(const std::string& path, const HandoverError& error);

// The kind's name in kestrum-cli's JSON result.
const char* ProbeRefusalName(ProbeRefusal refusal);
