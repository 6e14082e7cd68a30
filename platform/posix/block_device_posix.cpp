#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/block_device.h"
#include "platform/posix/sysfs_block.h"

namespace {

// The flags every transfer of the probe needs: past the page cache, and each write on the
// device before it returns.
constexpr int kTransferFlags = O_DIRECT | O_SYNC;

}  // namespace

BlockDevice::~BlockDevice() { Close(); }

unsigned BlockDevice::Open(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno;
  // O_EXCL on a block device fails while a file system or another exclusive open holds it; an
  // image file (the tests' own) is locked instead.
  const bool device = S_ISBLK(status.st_mode);
  if (!device && !S_ISREG(status.st_mode)) return EINVAL;
  int fd;
  do {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | kTransferFlags | (device ? O_EXCL : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  if (!device && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const unsigned error = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    return error;
  }
  return Take(fd, path);
}

unsigned BlockDevice::Adopt(intptr_t handle, const std::string& path) {
  const int fd = static_cast<int>(handle);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | kTransferFlags) != 0) {
    const unsigned error = errno;
    close(fd);
    return error;
  }
  // F_SETFL takes O_DIRECT but silently leaves out O_SYNC: a descriptor opened without it gets
  // its writes synced one by one instead.
  syncEachWrite_ = (fcntl(fd, F_GETFL) & O_SYNC) != O_SYNC;
  return Take(fd, path);
}

unsigned BlockDevice::ReadSize() {
  const int fd = static_cast<int>(handle_);
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  if (!S_ISBLK(status.st_mode)) {
    bytes_ = static_cast<uint64_t>(status.st_size);
    return 0;
  }
  return ioctl(fd, BLKGETSIZE64, &bytes_) == 0 ? 0 : errno;
}

unsigned BlockDevice::ReadAt(uint64_t position, void* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t got = pread(static_cast<int>(handle_), static_cast<char*>(buffer) + done,
                              size - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the device ends before its size: it changed
    done += static_cast<size_t>(got);
  }
  return 0;
}

unsigned BlockDevice::WriteAt(uint64_t position, const void* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t put = pwrite(static_cast<int>(handle_), static_cast<const char*>(buffer) + done,
                               size - done, static_cast<off_t>(position + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  if (syncEachWrite_ && fdatasync(static_cast<int>(handle_)) != 0) return errno;
  return 0;
}

unsigned BlockDevice::Sync() { return fsync(static_cast<int>(handle_)) == 0 ? 0 : errno; }

unsigned BlockDevice::Close() {
  if (handle_ == -1) return 0;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  syncEachWrite_ = false;
  return close(fd) == 0 ? 0 : errno;
}

unsigned QueryDeviceIdentity(const std::string& path, DeviceIdentity* identity) {
  *identity = {};
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return errno;
  if (S_ISREG(status.st_mode)) {
    identity->bytes = static_cast<uint64_t>(status.st_size);
    return 0;
  }
  if (!S_ISBLK(status.st_mode)) return EINVAL;
  const SysfsBlock block = SysfsBlockOf(status.st_rdev);
  uint64_t sectors = 0;
  if (!ReadSysfsNumber(block.directory + "/size", &sectors)) return ENODEV;
  identity->bytes = sectors * 512;  // sysfs counts 512-byte sectors whatever the device's own
  identity->model = ReadSysfsLine(block.directory + "/device/model");
  identity->serial = ReadSysfsLine(block.directory + "/device/serial");
  if (identity->serial.empty()) identity->serial = UdevProperty(status.st_rdev, "ID_SERIAL_SHORT");
  if (identity->model.empty()) identity->model = UdevProperty(status.st_rdev, "ID_MODEL");
  return 0;
}

std::vector<std::string> ListWholeDevices() {
  std::vector<std::string> devices;
  DIR* directory = opendir("/sys/block");
  if (directory == nullptr) return devices;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    devices.push_back(std::string("/dev/") + entry->d_name);
  }
  closedir(directory);
  return devices;
}
