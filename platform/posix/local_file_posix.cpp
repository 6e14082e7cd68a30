/*
 * Keeps the program's own state in local files on POSIX. LocalFile reads and writes whole buffers
 * on one descriptor, retrying EINTR and turning a stalled transfer into EIO. The free functions
 * make renames and removals durable, create directories, list files by suffix and find the
 * per-user state directory. Each LocalFile closes its descriptor on destruction.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/local_file.h"

namespace {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name lies in the current directory, and "/x" has "/" as its parent rather than an empty
  // string.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename or removal is durable once the directory that names the file is synced.
unsigned SyncDirectoryOf(const std::string& path) {
  const int fd = open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const unsigned error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

LocalFile::~LocalFile() { Close(); }

unsigned LocalFile::Create(const std::string& path) {
  // O_TRUNC reuses an existing file, and O_NOFOLLOW fails on a final symbolic link instead of
  // writing through it.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  handle_ = fd;
  return 0;
}

unsigned LocalFile::OpenForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  handle_ = fd;
  return 0;
}

unsigned LocalFile::Write(const void* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t put = write(static_cast<int>(handle_), static_cast<const char*>(data) + done,
                              size - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns zero would loop forever, so it counts as EIO.
    if (put <= 0) return put < 0 ? errno : EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}

unsigned LocalFile::Read(void* data, size_t size) {
  size_t got = 0;
  const unsigned error = ReadUpTo(data, size, &got);
  // Reaching the end of the file before `size` bytes is EIO here, while ReadUpTo reports it as a
  // short count.
  return error != 0 ? error : got < size ? EIO : 0;
}

unsigned LocalFile::ReadUpTo(void* data, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t piece = read(static_cast<int>(handle_), static_cast<char*>(data) + *got,
                               size - *got);
    if (piece < 0 && errno == EINTR) continue;
    if (piece < 0) return errno;
    if (piece == 0) return 0;
    *got += static_cast<size_t>(piece);
  }
  return 0;
}

unsigned LocalFile::Seek(uint64_t position) {
  return lseek(static_cast<int>(handle_), static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

unsigned LocalFile::Sync() { return fsync(static_cast<int>(handle_)) == 0 ? 0 : errno; }

unsigned LocalFile::Close() {
  if (handle_ == -1) return 0;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  return close(fd) == 0 ? 0 : errno;
}

unsigned RenameDurably(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return errno;
  return SyncDirectoryOf(to);
}

unsigned RemoveDurably(const std::string& path) {
  // A name already gone still has its directory synced, so an earlier removal becomes durable too.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return SyncDirectoryOf(path);
}

unsigned MakeDirectories(const std::string& directory) {
  // Creates each prefix that ends before a slash, then the whole path, skipping existing ones. The
  // search starts at 1 so that a leading slash yields no empty prefix: for "/a/b" it runs mkdir
  // "/a", then "/a/b".
  for (size_t end = directory.find('/', 1);; end = directory.find('/', end + 1)) {
    const std::string part = directory.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) return 0;
  }
}

std::vector<std::string> ListFilesEndingIn(const std::string& directory,
                                           const std::string& suffix) {
  std::vector<std::string> names;
  DIR* list = opendir(directory.c_str());
  if (list == nullptr) return names;
  while (const dirent* entry = readdir(list)) {
    const std::string name = entry->d_name;
    // A name equal to the suffix alone is left out, and the sort makes the order independent of
    // the directory's.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  closedir(list);
  std::sort(names.begin(), names.end());
  return names;
}

std::string StateDirectory() {
  // XDG_STATE_HOME counts only as an absolute path. Otherwise HOME is used, and where that is
  // unset or relative, the password database's home for the real user id.
  if (const char* state = getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/kestrum";
  }
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  // An empty result means no home was found.
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/kestrum";
}
