// A whole storage device opened for the quick probe: exclusively, and read and written in whole
// sectors past every cache of the system (Linux: O_DIRECT, O_SYNC and O_EXCL; Windows:
// \\.\PhysicalDriveN unbuffered and written through, its volumes locked and dismounted first).
// One thread uses a BlockDevice at a time; it is closed when the object goes away. Failures are
// system error codes (0 is success), as in file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What names a device across a replug: its size, and its model and serial where the system
// gives them (empty where it does not, as for a loop device).
struct DeviceIdentity {
  uint64_t bytes = 0;
  std::string model;
  std::string serial;

  bool operator==(const DeviceIdentity&) const = default;
};

class BlockDevice {
 public:
  // Transfers are multiples of this many bytes at multiples of it, in buffers aligned to it: a
  // sector of any device this program opens.
  static constexpr size_t kAlignment = 4096;

  BlockDevice() = default;
  ~BlockDevice();
  BlockDevice(const BlockDevice&) = delete;
  BlockDevice& operator=(const BlockDevice&) = delete;

  // Opens the device at `path` (UTF-8) for reading and writing, exclusively and past the
  // caches. On Windows `path` may also name an image file standing in for a device (the tests
  // under Wine). REQUIRES: not open. Returns 0 or the error (kErrorBusy: held by a mounted file
  // system or another program).
  unsigned Open(const std::string& path);
  // Takes over a descriptor that another process opened for this one (udisks2's OpenDevice),
  // and sets direct, synchronous transfers on it (where the system cannot add synchronous
  // writes to an open descriptor, as Linux cannot, each write is synced before it returns). REQUIRES: not open. Returns 0 or the error;
  // the descriptor is closed either way.
  unsigned Adopt(intptr_t handle, const std::string& path);

  bool IsOpen() const { return handle_ != -1; }
  const std::string& path() const { return path_; }
  // Its size in bytes, as read when it was opened.
  uint64_t bytes() const { return bytes_; }

  // Reads or writes exactly `size` bytes at `position`; REQUIRES: both and the buffer aligned
  // to kAlignment. A transfer cut short is an error (kErrorIo). Returns 0 or the error.
  unsigned ReadAt(uint64_t position, void* buffer, size_t size);
  unsigned WriteAt(uint64_t position, const void* buffer, size_t size);
  // Makes everything written durable on the device. Returns 0 or the error.
  unsigned Sync();
  // Closes the device. Returns 0 or the error; it is closed either way.
  unsigned Close();

 private:
  // Holds `handle` of the device at `path` from now on and learns its size; closes it where the
  // size cannot be had. Returns 0 or the error.
  unsigned Take(intptr_t handle, const std::string& path);
  unsigned ReadSize();

  intptr_t handle_ = -1;  // the descriptor (POSIX) or HANDLE (Windows); -1 when closed
  bool syncEachWrite_ = false;  // the descriptor writes through the device's cache
  std::string path_;
  uint64_t bytes_ = 0;
  std::vector<intptr_t> lockedVolumes_;  // Windows: the volumes locked while it is open
};

// The identity of the device at `path` (UTF-8), from the system's records of it (sysfs on Linux,
// the storage device descriptor on Windows) without opening it for writing. Returns 0 or the
// error; an unknown model or serial is an empty one, not an error.
unsigned QueryDeviceIdentity(const std::string& path, DeviceIdentity* identity);

// The whole devices the system has now, by path, to find a device whose name changed across a
// replug (Linux: /dev/sdX and the like, without partitions; Windows: \\.\PhysicalDriveN).
std::vector<std::string> ListWholeDevices();
