#include <windows.h>

#include "platform/device_use.h"
#include "platform/text.h"
#include "platform/win32/volume_disk_win32.h"

// A disk whose volumes are mounted is locked and dismounted when opened (block_device_win32.cpp);
// a drive letter names a volume, not a disk; the system's own disk holds the Windows folder.
DeviceUseFacts QueryDeviceUse(const std::string& path, const std::vector<std::string>&) {
  DeviceUseFacts facts;
  const std::wstring name = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  const long disk = PhysicalDriveNumber(name);
  const bool physical = disk >= 0;
  if (!physical && attributes == INVALID_FILE_ATTRIBUTES) {
    facts.use = DeviceUse::kNotFound;
    facts.error = GetLastError();
    return facts;
  }
  if (!physical && name.rfind(L"\\\\.\\", 0) == 0) {
    facts.use = DeviceUse::kPartition;
    return facts;
  }
  if (!physical && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    facts.use = DeviceUse::kNotDevice;
    return facts;
  }
  if (physical) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length >= 2 && DiskOfVolume(std::wstring(L"\\\\.\\") + windows[0] + L":") == disk) {
      facts.use = DeviceUse::kSystemDisk;
      facts.what = Utf8FromWide(std::wstring(windows, length).c_str());
    }
  }
  return facts;
}
