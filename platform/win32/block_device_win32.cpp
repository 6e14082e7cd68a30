/*
 * Gives raw access to whole disks, or to image files standing in for them, on Windows. For a
 * \\.\PhysicalDriveN path, Open first locks and dismounts every lettered volume on that disk and
 * keeps those locks in lockedVolumes_. It then opens the device unbuffered, written through and
 * unshared. Close releases the device and then the locks; it runs on Open's failures and in the
 * destructor. Reads and writes loop over positioned calls until the whole size moved, and free
 * functions map volumes to disk numbers, read a device's size, model and serial, and list drives
 * that open.
 */
#include <windows.h>
#include <winioctl.h>

#include <string>

#include "platform/block_device.h"
#include "platform/text.h"
#include "platform/win32/volume_disk_win32.h"

namespace {

// BlockDevice keeps handles as intptr_t, with -1 for none; this turns one back into a Windows
// handle.
HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The size of the disk or image file open as `handle` (opened with any access: the geometry
// query needs none). Returns 0 or the error.
unsigned SizeOf(HANDLE handle, uint64_t* bytes) {
  DISK_GEOMETRY_EX geometry{};
  DWORD returned = 0;
  // A disk answers the geometry query; an image file fails it and falls through to its file size.
  if (DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry,
                      sizeof geometry, &returned, nullptr)) {
    *bytes = static_cast<uint64_t>(geometry.DiskSize.QuadPart);
    return 0;
  }
  LARGE_INTEGER size;  // an image file standing in for a device
  if (!GetFileSizeEx(handle, &size)) return GetLastError();
  *bytes = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

// Locks and dismounts every volume on disk `disk`, keeping the locks open in `held` until the
// device is closed: Windows refuses raw writes where a mounted volume lies.
unsigned DismountVolumesOf(long disk, std::vector<intptr_t>* held) {
  // Bit n stands for the drive letter 'A' + n, so bit 2 is C:.
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if (!(drives & (1u << (letter - L'A')))) continue;
    // \\.\X: names the volume itself, not its root directory.
    const std::wstring volume = std::wstring(L"\\\\.\\") + letter + L":";
    if (DiskOfVolume(volume) != disk) continue;
    HANDLE handle = CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    // One volume of the disk that cannot be opened ends the whole attempt. Locks already in `held`
    // stay there until the caller's Close releases them.
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD returned = 0;
    // The dismount is tried only once the lock is held, and the handle stays open afterwards,
    // since closing it would give the lock up.
    if (!DeviceIoControl(handle, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr) ||
        !DeviceIoControl(handle, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned,
                         nullptr)) {
      const unsigned error = GetLastError();
      CloseHandle(handle);
      return error;
    }
    held->push_back(reinterpret_cast<intptr_t>(handle));
  }
  return 0;
}

}  // namespace

long PhysicalDriveNumber(const std::wstring& path) {
  const std::wstring prefix = L"\\\\.\\PhysicalDrive";
  // Only the prefix followed by decimal digits is taken: \\.\PhysicalDrive12 gives 12, while the
  // bare prefix or any other character gives -1. A number above 99999 gives -1 before it can
  // overflow.
  if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) return -1;
  long number = 0;
  for (size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < L'0' || path[i] > L'9' || number > 9999) return -1;
    number = number * 10 + (path[i] - L'0');
  }
  return number;
}

long DiskOfVolume(const std::wstring& volume) {
  // No access is asked and reads and writes stay shared, so the probe does not clash with others
  // that have the volume open.
  HANDLE handle = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  STORAGE_DEVICE_NUMBER number{};
  DWORD returned = 0;
  const bool ok = DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                                  sizeof number, &returned, nullptr);
  CloseHandle(handle);
  // -1 where the volume cannot be opened or the device-number query fails.
  return ok ? static_cast<long>(number.DeviceNumber) : -1;
}

BlockDevice::~BlockDevice() { Close(); }

unsigned BlockDevice::Open(const std::string& path) {
  const std::wstring name = WideFromUtf8(path);
  // Only a physical-drive path has its volumes dismounted; an image file or any other name is
  // opened as it stands.
  if (const long disk = PhysicalDriveNumber(name); disk >= 0) {
    // Close releases the locks gathered before the failure.
    if (unsigned error = DismountVolumesOf(disk, &lockedVolumes_)) {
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

unsigned BlockDevice::ReadSize() { return SizeOf(Handle(handle_), &bytes_); }

unsigned BlockDevice::ReadAt(uint64_t position, void* buffer, size_t size) {
  // ReadFile may move fewer bytes than asked. The loop resumes at position + done until all of
  // size is read, and a read of nothing, past the end, stops it with ERROR_HANDLE_EOF.
  for (size_t done = 0; done < size;) {
    OVERLAPPED at{};
    // The 64-bit offset is split in halves: position 0x100000200 gives Offset 0x200 and OffsetHigh
    // 1.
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
    // A write that moves nothing becomes an error rather than a loop that never ends.
    if (put == 0) return ERROR_WRITE_FAULT;
    done += put;
  }
  return 0;
}

unsigned BlockDevice::Sync() { return FlushFileBuffers(Handle(handle_)) ? 0 : GetLastError(); }

unsigned BlockDevice::Close() {
  unsigned error = 0;
  // Resetting to -1 lets Close run again, after Open's failures and from the destructor, without
  // closing the handle twice.
  if (handle_ != -1) {
    error = CloseHandle(Handle(handle_)) ? 0 : GetLastError();
    handle_ = -1;
  }
  for (intptr_t volume : lockedVolumes_) CloseHandle(Handle(volume));  // unlocks; remounted
  lockedVolumes_.clear();
  return error;
}

// A failed property query leaves model and serial empty but still returns 0. Only failing to open
// or size the device is an error.
unsigned QueryDeviceIdentity(const std::string& path, DeviceIdentity* identity) {
  *identity = {};
  const std::wstring name = WideFromUtf8(path);
  HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  if (const unsigned error = SizeOf(handle, &identity->bytes)) {
    CloseHandle(handle);
    return error;
  }
  DWORD returned = 0;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  // The descriptor and the strings its offsets point at share this buffer. An offset of 0, or one
  // past the buffer, gives an empty text.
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
  // Probes PhysicalDrive0 to PhysicalDrive31 and keeps each that opens; a gap in the numbers does
  // not end the scan.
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
