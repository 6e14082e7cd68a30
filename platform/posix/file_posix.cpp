#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file.h"
#include "platform/file_test_seams.h"
#include "platform/posix/storage_layers_posix.h"
#include "platform/text.h"

namespace {

// Opens without following a final symbolic link and without blocking on a pipe. Returns the
// descriptor, or -1 with the error.
int OpenWithoutFollowing(const std::string& path, int flags, unsigned* error) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) *error = errno;
  return fd;
}

// Only regular files are test files; checked on the open descriptor, before anything is read.
unsigned CheckRegularFile(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  return 0;
}

unsigned LockExclusively(int fd) {
  if (unsigned failure = LockFailureForTesting()) return failure;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  return errno == EWOULDBLOCK ? EBUSY : errno;
}

// Sets the file status flags once the open is done: O_NONBLOCK goes (it only kept the open
// from hanging on a pipe), and O_DIRECT comes where wanted and the file system accepts it.
// O_DIRECT is not asked of open itself: a file system that refuses it fails the open with
// EINVAL after a new file has been created. Where it is refused, the file goes through the
// cache. F_SETFL replaces all those flags at once, so each attempt names every flag it keeps.
unsigned SetStatusFlags(int fd, bool direct, bool* bypassesCache) {
  *bypassesCache = direct && fcntl(fd, F_SETFL, O_DIRECT) == 0;
  if (*bypassesCache) return 0;
  return fcntl(fd, F_SETFL, 0) == 0 ? 0 : errno;
}

// Drops the cached pages of the file after writing back what is dirty, so that the next read
// has to fetch the data from the medium. A read-only file system has nothing to write back.
unsigned DropCachedPages(int fd) {
  if (fdatasync(fd) != 0 && errno != EROFS) return errno;
  return posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

// Removes the file this open created and then could not use, so that the name is free for the
// next run; only while the name still stands for that very file.
void RemoveCreatedFile(const std::string& path, int fd) {
  struct stat opened, named;
  if (fstat(fd, &opened) != 0 || lstat(path.c_str(), &named) != 0) return;
  if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) unlink(path.c_str());
}

}  // namespace

unsigned File::Open(const wchar_t* path, Mode mode) {
  const bool creating = mode == Mode::kCreateNewReadWrite;
  const bool reading = mode == Mode::kOpenExistingRead;
  const std::string name = Utf8FromWide(path);
  unsigned error = 0;
  const int fd = OpenWithoutFollowing(name,
                                      creating  ? O_RDWR | O_CREAT | O_EXCL
                                      : reading ? O_RDONLY
                                                : O_RDWR,
                                      &error);
  if (fd < 0) return error;

  error = CheckRegularFile(fd);
  if (error == 0) error = LockExclusively(fd);
  bool bypassesCache = false;
  if (error == 0) error = SetStatusFlags(fd, !CachedIoForcedForTesting(), &bypassesCache);
  // Cached pages are dropped before reading whether or not O_DIRECT was accepted: some file
  // systems accept it and still answer reads from the cache (ext4 journalling file data).
  if (error == 0 && reading) error = DropCachedPages(fd);
  if (error != 0) {
    if (creating) RemoveCreatedFile(name, fd);
    close(fd);
    return error;
  }
  handle_ = fd;
  position_ = 0;
  bypassesCache_ = bypassesCache;
  // After the file's own sync: that may leave the serving process's writes in a device cache.
  readsFromMedium_ = reading && EmptyCachesBeneath(fd);
  return 0;
}

unsigned File::ReadSome(void* buffer, size_t size, size_t* got) {
  ssize_t result;
  do {
    result = read(static_cast<int>(handle_), buffer, size);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *got = static_cast<size_t>(result);
  if (result > 0) {
    // Only keeps checked data from piling up in the cache where reads went through it; the
    // open already made sure that nothing cached answers a read, so the result changes nothing.
    (void)posix_fadvise(static_cast<int>(handle_), static_cast<off_t>(position_),
                        static_cast<off_t>(result), POSIX_FADV_DONTNEED);
  }
  return 0;
}

unsigned File::Seek(uint64_t position) {
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(position), SEEK_SET) < 0) return errno;
  position_ = position;
  return 0;
}

unsigned File::WriteSome(const void* buffer, size_t size, size_t* written) {
  ssize_t result;
  do {
    result = write(static_cast<int>(handle_), buffer, size);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno;
  *written = static_cast<size_t>(result);
  return 0;
}

unsigned File::CutAt(uint64_t position) {
  if (ftruncate(static_cast<int>(handle_), static_cast<off_t>(position)) != 0) return errno;
  return Seek(position);
}

unsigned File::Sync() { return DropCachedPages(static_cast<int>(handle_)); }

unsigned File::Size(uint64_t* bytes) {
  struct stat status;
  if (fstat(static_cast<int>(handle_), &status) != 0) return errno;
  *bytes = static_cast<uint64_t>(status.st_size);
  return 0;
}

unsigned File::Close() {
  if (handle_ < 0) return 0;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  // close is not retried on EINTR: on Linux the descriptor is released either way.
  return close(fd) == 0 ? 0 : errno;
}
