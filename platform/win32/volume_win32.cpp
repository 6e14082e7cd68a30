#include <windows.h>

#include "platform/volume.h"
#include "platform/win32/volume_information_win32.h"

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

bool QueryVolumeInformation(const wchar_t* directory, DWORD* serial, DWORD* flags) {
  const HANDLE handle = CreateFileW(directory, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL known =
      GetVolumeInformationByHandleW(handle, nullptr, 0, serial, nullptr, flags, nullptr, 0);
  CloseHandle(handle);
  return known != FALSE;
}

// A volume that went away takes the directory's volume information with it; its device may not
// be read by a user who is not an administrator. A directory that is not there any more is
// reported as such by the call that missed it.
bool MediumAnswers(const wchar_t* directory) {
  DWORD serial = 0;
  DWORD flags = 0;
  if (QueryVolumeInformation(directory, &serial, &flags)) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The serial number the volume got when it was formatted. Wine answers it too (from the drive
// letter), where a volume GUID path is not there for every drive.
bool QueryVolumeIdentity(const wchar_t* directory, uint64_t* identity) {
  DWORD serial = 0;
  DWORD flags = 0;
  if (!QueryVolumeInformation(directory, &serial, &flags)) return false;
  *identity = serial;
  return true;
}
