// Whether the medium chosen beneath a directory is still there and answers: asked before a failure
// is counted as the medium's, to tell a medium that went away (pulled, unmounted, or no longer
// answering at all) from one that fails in places.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>

#include "platform/error_meaning.h"
#include "platform/posix/storage_layers_posix.h"
#include "platform/posix/volume_limits_posix.h"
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

// A failure that says nothing of the medium: this program may not ask, or lacks the means to.
bool CannotAsk(int error) {
  return MeaningOfError(static_cast<unsigned>(error)) == ErrorMeaning::kOwn;
}

// The block device beneath the file system numbered `fileSystem`: its node, empty where none is
// found; and in `named`, the device a mount names as its source (FUSE file systems other than
// fuseblk name their device only there).
std::string DeviceNodeBeneath(dev_t fileSystem, std::string* named = nullptr) {
  std::string source;
  if (major(fileSystem) == 0) {
    std::ifstream table("/proc/self/mountinfo");
    const std::optional<MountEntry> mount = FindMount(table, fileSystem);
    if (mount) source = mount->source;
  }
  if (named != nullptr) *named = source;
  return BlockDeviceNode(fileSystem, source);
}

// Reads the first page of the block device `node` past its cache. False when the device is gone,
// fails the read or has no capacity (a read of 0 bytes); true when it answers or may not be asked.
bool DeviceAnswers(const std::string& node) {
  int fd;
  do {
    fd = open(node.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return CannotAsk(errno);
  const OwnedFd device(fd);
  alignas(kPageBytes) unsigned char page[kPageBytes];
  ssize_t result;
  do {
    result = pread(device.fd, page, kPageBytes, 0);
  } while (result < 0 && errno == EINTR);
  if (result >= 0) return result == static_cast<ssize_t>(kPageBytes);
  // A device whose sectors are larger than a page cannot be read this way: nothing is known.
  return errno == EINVAL || CannotAsk(errno);
}

}  // namespace

ChosenMedium RememberMedium(const wchar_t* directory) {
  ChosenMedium chosen;
  struct stat status;
  if (stat(Utf8FromWide(directory).c_str(), &status) != 0) return chosen;
  chosen.volume = static_cast<uint64_t>(status.st_dev);
  const std::string node = DeviceNodeBeneath(status.st_dev);
  struct stat device;
  if (!node.empty() && stat(node.c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
    chosen.device = static_cast<uint64_t>(device.st_rdev);
  }
  return chosen;
}

MediumState QueryMediumState(const wchar_t* directory, const ChosenMedium& chosen) {
  if (chosen.device != 0 && !DeviceListed(static_cast<dev_t>(chosen.device))) {
    return MediumState::kGone;
  }
  const OwnedFd dir(open(Utf8FromWide(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status;
  if (dir.fd < 0 || fstat(dir.fd, &status) != 0) {
    // A directory reached when it was chosen and missing now went with its medium, and so did one
    // whose file system fails to answer. One never reached, or that is no directory, tells
    // nothing of it.
    const bool tellsNothing = !chosen.volume || errno == ENOTDIR || CannotAsk(errno);
    return tellsNothing ? MediumState::kAnswers : MediumState::kGone;
  }
  if (!chosen.volume || static_cast<uint64_t>(status.st_dev) != *chosen.volume) {
    return MediumState::kOtherVolume;
  }
  if (major(status.st_dev) != 0 && !DeviceListed(status.st_dev)) return MediumState::kGone;
  std::string source;
  const std::string node = DeviceNodeBeneath(status.st_dev, &source);
  if (!node.empty()) return DeviceAnswers(node) ? MediumState::kAnswers : MediumState::kGone;
  // A device node named as the source that has gone away went with its medium.
  struct stat named;
  const bool nodeGone =
      source.rfind("/dev/", 0) == 0 && stat(source.c_str(), &named) != 0 && errno == ENOENT;
  return nodeGone ? MediumState::kGone : MediumState::kAnswers;
}
