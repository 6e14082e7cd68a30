#include <windows.h>

#include "platform/volume.h"

namespace {
VolumeSpaceQuery testQuery;
}

void SetVolumeSpaceQueryForTesting(VolumeSpaceQuery query) { testQuery = std::move(query); }

// The free space available to the caller: disk quotas count.
bool QueryVolumeSpace(const wchar_t* directory, VolumeSpace* space) {
  if (testQuery) return testQuery(directory, space);
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExW(directory, &available, &total, nullptr)) return false;
  space->freeBytes = available.QuadPart;
  space->totalBytes = total.QuadPart;
  return true;
}

// The serial number the volume got when it was formatted, from a handle of the directory
// itself, so that a folder a volume is mounted on is told from the volume. Wine answers it too
// (from the drive letter), where a volume GUID path is not there for every drive.
bool QueryVolumeIdentity(const wchar_t* directory, uint64_t* identity) {
  const HANDLE handle = CreateFileW(directory, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD serial = 0;
  const BOOL known =
      GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
  CloseHandle(handle);
  if (!known) return false;
  *identity = serial;
  return true;
}
