#include <windows.h>
#include <winioctl.h>

#include <string>

#include "platform/block_device.h"
#include "platform/text.h"
#include "platform/win32/volume_disk_win32.h"

namespace {

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsPhysicalDrive(const std::wstring& path) {
  return path.rfind(L"\\\\.\\PhysicalDrive", 0) == 0;
}

// Locks and dismounts every volume on disk `disk`, keeping the locks open in `held` until the
// device is closed: Windows refuses raw writes where a mounted volume lies.
unsigned DismountVolumesOf(long disk, std::vector<HANDLE>* held) {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if (!(drives & (1u << (letter - L'A')))) continue;
    const std::wstring volume = std::wstring(L"\\\\.\\") + letter + L":";
    if (DiskOfVolume(volume) != disk) continue;
    HANDLE handle = CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr) ||
        !DeviceIoControl(handle, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned,
                         nullptr)) {
      const unsigned error = GetLastError();
      CloseHandle(handle);
      return error;
    }
    held->push_back(handle);
  }
  return 0;
}

// The volumes locked for the open device, released with it.
std::vector<HANDLE> lockedVolumes;

}  // namespace

long DiskOfVolume(const std::wstring& volume) {
  HANDLE handle = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  STORAGE_DEVICE_NUMBER number{};
  DWORD returned = 0;
  const bool ok = DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                                  sizeof number, &returned, nullptr);
  CloseHandle(handle);
  return ok ? static_cast<long>(number.DeviceNumber) : -1;
}

BlockDevice::~BlockDevice() { Close(); }

unsigned BlockDevice::Open(const std::string& path) {
  const std::wstring name = WideFromUtf8(path);
  if (IsPhysicalDrive(name)) {
    const long disk = std::stol(name.substr(17));
    if (unsigned error = DismountVolumesOf(disk, &lockedVolumes)) {
      Close();
      return error;
    }
  }
  // Unbuffered and written through: past the system cache, each write on the device before it
  // returns; no sharing, so that nothing else writes meanwhile.
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const unsigned error = GetLastError();
    Close();
    return error;  // ERROR_SHARING_VIOLATION (kErrorBusy): another program holds it
  }
  return Take(reinterpret_cast<intptr_t>(handle), path);
}

unsigned BlockDevice::Adopt(intptr_t handle, const std::string& path) {
  return Take(handle, path);
}

unsigned BlockDevice::ReadSize() {
  GET_LENGTH_INFORMATION length{};
  DWORD returned = 0;
  if (DeviceIoControl(Handle(handle_), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length,
                      sizeof length, &returned, nullptr)) {
    bytes_ = static_cast<uint64_t>(length.Length.QuadPart);
    return 0;
  }
  LARGE_INTEGER size;  // an image file standing in for a device
  if (!GetFileSizeEx(Handle(handle_), &size)) return GetLastError();
  bytes_ = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

unsigned BlockDevice::ReadAt(uint64_t position, void* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position + done);
    at.OffsetHigh = static_cast<DWORD>((position + done) >> 32);
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), static_cast<char*>(buffer) + done,
                  static_cast<DWORD>(size - done), &got, &at)) {
      return GetLastError();
    }
    if (got == 0) return ERROR_HANDLE_EOF;
    done += got;
  }
  return 0;
}

unsigned BlockDevice::WriteAt(uint64_t position, const void* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position + done);
    at.OffsetHigh = static_cast<DWORD>((position + done) >> 32);
    DWORD put = 0;
    if (!WriteFile(Handle(handle_), static_cast<const char*>(buffer) + done,
                   static_cast<DWORD>(size - done), &put, &at)) {
      return GetLastError();
    }
    if (put == 0) return ERROR_WRITE_FAULT;
    done += put;
  }
  return 0;
}

unsigned BlockDevice::Sync() { return FlushFileBuffers(Handle(handle_)) ? 0 : GetLastError(); }

unsigned BlockDevice::Close() {
  unsigned error = 0;
  if (handle_ != -1) {
    error = CloseHandle(Handle(handle_)) ? 0 : GetLastError();
    handle_ = -1;
  }
  for (HANDLE volume : lockedVolumes) CloseHandle(volume);  // unlocks; Windows mounts it again
  lockedVolumes.clear();
  return error;
}

unsigned QueryDeviceIdentity(const std::string& path, DeviceIdentity* identity) {
  *identity = {};
  const std::wstring name = WideFromUtf8(path);
  HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  GET_LENGTH_INFORMATION length{};
  DWORD returned = 0;
  LARGE_INTEGER size;
  if (DeviceIoControl(handle, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                      &returned, nullptr)) {
    identity->bytes = static_cast<uint64_t>(length.Length.QuadPart);
  } else if (GetFileSizeEx(handle, &size)) {
    identity->bytes = static_cast<uint64_t>(size.QuadPart);
  }
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  char descriptor[1024] = {};
  if (DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor,
                      sizeof descriptor, &returned, nullptr)) {
    const auto* device = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(descriptor);
    auto text = [&](DWORD offset) {
      return offset && offset < sizeof descriptor ? std::string(descriptor + offset) : "";
    };
    identity->model = text(device->ProductIdOffset);
    identity->serial = text(device->SerialNumberOffset);
  }
  CloseHandle(handle);
  return 0;
}

std::vector<std::string> ListWholeDevices() {
  std::vector<std::string> devices;
  for (int i = 0; i < 32; ++i) {
    const std::string path = "\\\\.\\PhysicalDrive" + std::to_string(i);
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    CloseHandle(handle);
    devices.push_back(path);
  }
  return devices;
}
