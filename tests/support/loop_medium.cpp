/*
 * Builds test media with system tools and syscalls as root: Attach makes an image file in the
 * scratch directory, formats it with mkfs.ext4, attaches it with losetup, mounts it and makes the
 * target directory, recording each piece in a member as soon as it exists so the destructor undoes
 * exactly that much. LeaveFree works on the mounted file system, while ReadMedium and
 * OverwriteMedium go to the image beneath it at positions that FirstExtent reports for a file.
 * RamfsMount does the same mount-and-undo for a ramfs.
 */
#include "tests/support/loop_medium.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/text.h"
#include "tests/support/mount_tools.h"
#include "tests/support/session_fixture.h"

namespace {

// Bytes in one MByte, for image sizes and StoreOneMByte's buffer.
constexpr uint64_t MB = 1048576;

}  // namespace

// Checks the effective uid, then the loop control node, then each program on the search path; the
// first thing lacking names the reason.
std::string LoopMedium::WhyUnavailable() {
  if (geteuid() != 0) return "loop media need root (to attach loop devices and mount)";
  if (access("/dev/loop-control", R_OK | W_OK) != 0)
    return "no loop devices: /dev/loop-control missing";
  for (const char* program : {"losetup", "mkfs.ext4"}) {
    if (FindProgram(program).empty()) return std::string(program) + " not found";
  }
  return "";
}

LoopMedium::~LoopMedium() {
  // Unmounts first, so the device is no longer in use when losetup -d detaches it; each step runs
  // only if Attach got that far.
  if (!mountPoint_.empty()) Unmount(mountPoint_);
  if (!device_.empty()) {
    const std::vector<std::string> detach = {"losetup", "-d", device_};
    CommandResult result = RunCommand(detach);
    // A destructor cannot return a failure, so it is reported as a nonfatal test failure.
    if (!result.succeeded) ADD_FAILURE() << Joined(detach) << " failed: " << result.output;
  }
}

bool LoopMedium::Attach(const std::string& mountOptions, uint64_t sizeMB,
                        const Ext4Format& format) {
  // mkdtemp made the scratch directory for root alone.
  if (format.owner && chmod(dir_.path().c_str(), 0711) != 0) {
    // errno is saved at once, before the failure message's stream work can change it; the other
    // error branches do the same.
    const int error = errno;
    ADD_FAILURE() << "cannot open " << dir_.path() << " to others: " << ErrnoText(error);
    return false;
  }
  image_ = dir_.File("medium.img");
  {
    // O_EXCL refuses an existing image, and the block closes the descriptor before mkfs opens the
    // file; ftruncate makes a file of sizeMB MByte with no data written, e.g. 64 gives 67108864
    // bytes.
    Descriptor image(image_, O_WRONLY | O_CREAT | O_EXCL);
    if (image.fd < 0 || ftruncate(image.fd, static_cast<off_t>(sizeMB * MB)) != 0) {
      const int error = errno;
      ADD_FAILURE() << "cannot make " << image_ << ": " << ErrnoText(error);
      return false;
    }
  }
  // 4 KiB blocks; by default no blocks reserved for root, so that root and users can write
  // the same; inode tables and journal initialised now rather than by a background thread.
  const std::string reserve = std::to_string(format.reservePercent);
  std::vector<std::string> mkfs = {
      "mkfs.ext4", "-q",    "-F",
      "-m",        reserve, "-b",
      "4096",      "-E",    "nodiscard,lazy_itable_init=0,lazy_journal_init=0"};
  // Options from format come after the defaults, and the image path goes last as the device
  // argument.
  mkfs.insert(mkfs.end(), format.mkfsOptions.begin(), format.mkfsOptions.end());
  mkfs.push_back(image_);
  CommandResult made = RunCommand(mkfs);
  if (!made.succeeded) {
    ADD_FAILURE() << Joined(mkfs) << " failed: " << made.output;
    return false;
  }
  // --find picks a free loop device and --show prints its name followed by a line end.
  const std::vector<std::string> losetup = {"losetup", "--find", "--show", image_};
  CommandResult attached = RunCommand(losetup);
  if (!attached.succeeded) {
    ADD_FAILURE() << Joined(losetup) << " failed: " << attached.output;
    return false;
  }
  // Keeps the first line without its line end, recorded before anything else can fail so the
  // destructor detaches it.
  device_ = attached.output.substr(0, attached.output.find_first_of("\r\n"));

  const std::string mountPoint = dir_.File("mnt");
  if (mkdir(mountPoint.c_str(), 0755) != 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot make " << mountPoint << ": " << ErrnoText(error);
    return false;
  }
  if (mount(device_.c_str(), mountPoint.c_str(), "ext4", 0, mountOptions.c_str()) != 0) {
    const int error = errno;
    // When the caller asked, a refusal is an answer rather than a failure; the device stays
    // attached for the destructor to detach.
    if (format.mountRefusal) {
      *format.mountRefusal = "mount -o '" + mountOptions + "': " + ErrnoText(error);
      return false;
    }
    ADD_FAILURE() << "cannot mount " << device_ << " on " << mountPoint << " with options '"
                  << mountOptions << "': " << ErrnoText(error);
    return false;
  }
  // Set only after the mount succeeded, so the destructor never unmounts what was not mounted.
  mountPoint_ = mountPoint;
  target_ = mountPoint_ + "/target";
  if (mkdir(target_.c_str(), 0755) != 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot make " << target_ << ": " << ErrnoText(error);
    return false;
  }
  // Only the target goes to the user; the mount root and the rest of the file system stay root's.
  if (format.owner && chown(target_.c_str(), format.owner->uid, format.owner->gid) != 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot hand " << target_ << " over: " << ErrnoText(error);
    return false;
  }
  return true;
}

std::wstring LoopMedium::wideTarget() const { return WideFromUtf8(target_); }

std::string LoopMedium::TestFile(uint64_t number) const {
  return target_ + "/" + std::to_string(number) + ".kst";
}

uint64_t LoopMedium::FreeBytes() const { return FreeBytesAt(target_); }

bool LoopMedium::LeaveFree(uint64_t freeBytes) {
  const std::string path = mountPoint_ + "/filler";
  Descriptor filler(path, O_WRONLY | O_CREAT);
  if (filler.fd < 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot make " << path << ": " << ErrnoText(error);
    return false;
  }
  // Allocation may take a block for the file's own bookkeeping now and then, so approach the
  // amount in steps and stop at the exact value.
  for (int step = 0; step < 16; ++step) {
    const uint64_t free = FreeBytes();
    if (free == freeBytes) return true;
    if (free < freeBytes) break;
    struct stat status;
    if (fstat(filler.fd, &status) != 0 ||
        fallocate(filler.fd, 0, status.st_size, static_cast<off_t>(free - freeBytes)) != 0) {
      const int error = errno;
      ADD_FAILURE() << "cannot extend " << path << ": " << ErrnoText(error);
      return false;
    }
  }
  ADD_FAILURE() << "cannot leave exactly " << freeBytes << " bytes free; " << FreeBytes() << " are";
  return false;
}

// Opens the backing image for each call; a short pread counts as a failure, so a read reaching
// past the image's end is reported.
void LoopMedium::ReadMedium(uint64_t position, void* data, size_t bytes) const {
  Descriptor image(image_, O_RDONLY);
  if (image.fd < 0 ||
      pread(image.fd, data, bytes, static_cast<off_t>(position)) != static_cast<ssize_t>(bytes)) {
    ADD_FAILURE() << "cannot read " << bytes << " bytes at " << position << " of " << image_;
  }
}

void LoopMedium::OverwriteMedium(uint64_t position, const void* data, size_t bytes) {
  Descriptor image(image_, O_WRONLY);
  if (image.fd < 0 ||
      pwrite(image.fd, data, bytes, static_cast<off_t>(position)) != static_cast<ssize_t>(bytes) ||
      fsync(image.fd) != 0) {
    ADD_FAILURE() << "cannot overwrite " << bytes << " bytes at " << position << " of " << image_;
  }
}

void LoopMediumTest::SetUp() {
  // Skips the test before its body runs when no loop medium can be made, with the reason as the
  // message.
  if (std::string why = LoopMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
}

void LoopMediumTest::TearDown() { ResetSession(); }

// Returns write's own count, so a full medium shows as a short count or -1; once the file was
// created it is removed whatever was stored.
ssize_t StoreOneMByte(const std::string& path) {
  const std::vector<char> data(MB, 'x');
  ssize_t stored;
  {
    Descriptor file(path, O_WRONLY | O_CREAT | O_EXCL);
    if (file.fd < 0) return -1;
    stored = write(file.fd, data.data(), data.size());
  }
  unlink(path.c_str());
  return stored;
}

bool FirstExtent(const std::string& path, FileExtent* extent) {
  Descriptor file(path, O_RDONLY);
  if (file.fd < 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot open " << path << ": " << ErrnoText(error);
    return false;
  }
  // The request with room for one extent after it.
  alignas(struct fiemap) unsigned char
      buffer[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
  // struct fiemap ends in an array of extents, so fm_extents[0] lies in the extra bytes of buffer;
  // alignas lets the cast meet fiemap's alignment.
  struct fiemap& map = *reinterpret_cast<struct fiemap*>(buffer);
  map.fm_start = 0;
  map.fm_length = FIEMAP_MAX_OFFSET;
  // FIEMAP_FLAG_SYNC writes the file's data out first, so delayed allocation has a place by the
  // time extents are reported.
  map.fm_flags = FIEMAP_FLAG_SYNC;
  // Only one extent is asked for; fm_mapped_extents tells how many were filled in.
  map.fm_extent_count = 1;
  if (ioctl(file.fd, FS_IOC_FIEMAP, &map) != 0) {
    const int error = errno;
    ADD_FAILURE() << "FS_IOC_FIEMAP on " << path << ": " << ErrnoText(error);
    return false;
  }
  const struct fiemap_extent& first = map.fm_extents[0];
  // Any of these flags means fe_physical is not simply where the file's bytes lie on the device
  // (not yet placed, transformed, stored with metadata, unaligned or unwritten), so writing the
  // medium there would not hit the file's data.
  constexpr uint32_t kNoKnownPlace = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC |
                                     FIEMAP_EXTENT_ENCODED | FIEMAP_EXTENT_DATA_ENCRYPTED |
                                     FIEMAP_EXTENT_NOT_ALIGNED | FIEMAP_EXTENT_DATA_INLINE |
                                     FIEMAP_EXTENT_DATA_TAIL | FIEMAP_EXTENT_UNWRITTEN;
  // A file without data maps 0 extents; the buffer was zeroed, so first's flags then read 0.
  if (map.fm_mapped_extents != 1 || (first.fe_flags & kNoKnownPlace) != 0) {
    ADD_FAILURE() << path << " has no data at a known place on the medium (extents "
                  << map.fm_mapped_extents << ", flags 0x" << std::hex << first.fe_flags << ")";
    return false;
  }
  *extent = {first.fe_logical, first.fe_physical, first.fe_length};
  return true;
}

// Only root is checked; whether the kernel has ramfs shows when Mount runs.
std::string RamfsMount::WhyUnavailable() {
  if (geteuid() != 0) return "mounting a RAM file system needs root";
  return "";
}

RamfsMount::~RamfsMount() {
  if (!mountPoint_.empty()) Unmount(mountPoint_);
}

bool RamfsMount::Mount() {
  const std::string mountPoint = dir_.File("ram");
  if (mkdir(mountPoint.c_str(), 0755) != 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot make " << mountPoint << ": " << ErrnoText(error);
    return false;
  }
  // ramfs takes no options here; the source name "ramfs" is only a label.
  if (mount("ramfs", mountPoint.c_str(), "ramfs", 0, nullptr) != 0) {
    const int error = errno;
    ADD_FAILURE() << "cannot mount a ramfs on " << mountPoint << ": " << ErrnoText(error);
    return false;
  }
  mountPoint_ = mountPoint;
  return true;
}

std::wstring RamfsMount::widePath() const { return WideFromUtf8(mountPoint_); }
