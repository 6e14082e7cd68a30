#include <windows.h>
#include <winioctl.h>

#include "platform/device_use.h"
#include "platform/text.h"

// A disk whose volumes are mounted is locked and dismounted when opened (block_device_win32.cpp);
// a drive letter names a volume, not a disk; the system's own disk holds the Windows folder.
DeviceUseFacts QueryDeviceUse(const std::string& path, const std::vector<std::string>&) {
  DeviceUseFacts facts;
  const std::wstring name = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  const bool physical = name.rfind(L"\\\\.\\PhysicalDrive", 0) == 0;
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
    if (length >= 2) {
      const std::wstring volume = std::wstring(L"\\\\.\\") + windows[0] + L":";
      HANDLE handle = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      STORAGE_DEVICE_NUMBER number{};
      DWORD returned = 0;
      if (handle != INVALID_HANDLE_VALUE &&
          DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                          sizeof number, &returned, nullptr) &&
          name == L"\\\\.\\PhysicalDrive" + std::to_wstring(number.DeviceNumber)) {
        facts.use = DeviceUse::kSystemDisk;
        facts.what = Utf8FromWide(std::wstring(windows, length).c_str());
      }
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  }
  return facts;
}
