// Windows has no service that hands a device over: the device is opened directly, which locks
// and dismounts its volumes and needs an administrator's rights; the system mounts the volumes
// again once the device is closed.
#include <windows.h>

#include "platform/medium_handover.h"
#include "platform/win32/error_codes_win32.h"

HandoverError MediumHandover::Take(const std::string& path, BlockDevice* device) {
  const unsigned code = device->Open(path);
  if (code == 0) return {};
  if (code == ERROR_ACCESS_DENIED) return {HandoverFailure::kNotAuthorized, code, ""};
  if (code == kErrorBusy) return {HandoverFailure::kBusy, code, ""};
  return {HandoverFailure::kOpen, code, ""};
}

HandoverError MediumHandover::GiveBack() { return {}; }

std::wstring MediumHandover::Relocated(const std::wstring& path) const { return path; }
