#include <windows.h>

#include "platform/error_meaning.h"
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

ChosenMedium RememberMedium(const wchar_t* directory) {
  ChosenMedium chosen;
  uint64_t identity;
  if (QueryVolumeIdentity(directory, &identity)) chosen.volume = identity;
  return chosen;
}

// A volume that went away takes the directory's volume information with it; its device may not
// be read by a user who is not an administrator.
MediumState QueryMediumState(const wchar_t* directory, const ChosenMedium& chosen) {
  DWORD serial = 0;
  DWORD flags = 0;
  if (!QueryVolumeInformation(directory, &serial, &flags)) {
    // A directory reached when it was chosen and missing now went with its medium, and so did one
    // whose volume fails to answer. One never reached tells nothing of it.
    const bool cannotAsk = MeaningOfError(GetLastError()) == ErrorMeaning::kOwn;
    return !chosen.volume || cannotAsk ? MediumState::kAnswers : MediumState::kGone;
  }
  return chosen.volume && serial == *chosen.volume ? MediumState::kAnswers
                                                   : MediumState::kOtherVolume;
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
