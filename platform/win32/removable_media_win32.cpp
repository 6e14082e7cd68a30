#include <windows.h>

#include <string>

#include "platform/removable_media.h"
#include "platform/win32/volume_disk_win32.h"

std::wstring RemovableMediaDirectory() {
  // The first drive of removable media that holds a medium: a stick just plugged in gets the
  // next free letter, and a card reader without a card answers no volume query.
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if ((drives & (DWORD{1} << (letter - L'A'))) == 0) continue;
    const std::wstring root = std::wstring(1, letter) + L":\\";
    if (GetDriveTypeW(root.c_str()) != DRIVE_REMOVABLE) continue;
    // Without this, Windows asks the user to insert a medium into an empty drive.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    const bool ready =
        GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(previous);
    if (ready) return root;
  }
  return std::wstring();
}

std::string QueryRemovableDevice(const wchar_t* directory) {
  wchar_t root[MAX_PATH];
  if (!GetVolumePathNameW(directory, root, MAX_PATH) || GetDriveTypeW(root) != DRIVE_REMOVABLE) {
    return "";
  }
  // A drive letter's root ("E:\") names its volume as "\\.\E:".
  if (root[0] == L'\\' || root[1] != L':') return "";
  const long disk = DiskOfVolume(std::wstring(L"\\\\.\\") + root[0] + L":");
  return disk < 0 ? "" : "\\\\.\\PhysicalDrive" + std::to_string(disk);
}
