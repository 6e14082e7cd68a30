// Whether the medium beneath a directory still answers: asked after a transfer failed, to tell a
// medium that went away (pulled, or no longer answering at all) from one that fails in places.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>

#include "platform/posix/storage_layers_posix.h"
#include "platform/text.h"
#include "platform/volume.h"

namespace {

constexpr size_t kPageBytes = 4096;

// The device numbered `device` is still known to the kernel.
bool DeviceListed(dev_t device) {
  struct stat status;
  const std::string entry =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  return stat(entry.c_str(), &status) == 0;
}

// Reads the first page of the block device `node` past its cache. False when the device fails
// it; true when it answers or may not be asked.
bool DeviceAnswers(const std::string& node) {
  int fd;
  do {
    fd = open(node.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EACCES || errno == EPERM;
  alignas(kPageBytes) unsigned char page[kPageBytes];
  ssize_t result;
  do {
    result = pread(fd, page, kPageBytes, 0);
  } while (result < 0 && errno == EINTR);
  // A device whose sectors are larger than a page cannot be read this way: nothing is known.
  const bool answers = result >= 0 || errno == EINVAL;
  close(fd);
  return answers;
}

}  // namespace

bool MediumAnswers(const wchar_t* directory) {
  // A directory that is not there any more is reported as such by the call that missed it.
  const int fd = open(Utf8FromWide(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat status;
  const bool known = fstat(fd, &status) == 0;
  close(fd);
  if (!known) return false;
  // A block device's own number (a kernel file system, or FUSE's fuseblk) vanishes with it.
  if (major(status.st_dev) != 0 && !DeviceListed(status.st_dev)) return false;
  std::string source;
  if (major(status.st_dev) == 0) {
    // Any other file system names its device, if it has one, only as the mount's source.
    std::ifstream table("/proc/self/mountinfo");
    const std::optional<MountEntry> mount = FindMount(table, status.st_dev);
    if (mount) source = mount->source;
  }
  const std::string node = BlockDeviceNode(status.st_dev, source);
  if (node.empty()) {
    // A device node named as the source that has gone away went with its medium.
    struct stat named;
    return source.rfind("/dev/", 0) != 0 || stat(source.c_str(), &named) == 0 || errno != ENOENT;
  }
  return DeviceAnswers(node);
}
