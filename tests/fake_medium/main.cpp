// kestrum_fake_medium: a FUSE file system of its own that shows one file, "medium", of a claimed
// size whose data is kept in memory of a real size, misbehaving as the options say. Attached to
// a loop device it stands for a storage medium under test: healthy, one that wraps around or
// drops what lies past its real size, one that keeps only the data written last (log-structured),
// one that flips bits, fails reads or writes in a range or disconnects. A second file, "control",
// takes further commands while it runs (one a line, as for --fault) and reads back the bytes
// transferred (and of them read and written) and whether it has disconnected. A third,
// "last-writes", reads back the record of where each write went (MediumModel::lastWrites).
//
// Every open file bypasses the page cache (direct_io), so each read and write that reaches the
// file reaches the medium. Requests are served one at a time.

#define FUSE_USE_VERSION 34
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/fake_medium/medium_model.h"

namespace {

// Fixed inode numbers for the three files; `FUSE_ROOT_ID` is the directory that holds them.
constexpr fuse_ino_t kMediumIno = 2;
constexpr fuse_ino_t kControlIno = 3;
constexpr fuse_ino_t kLastWritesIno = 4;
// Used as the timeout for both entries and attributes, so the kernel may answer lookups and stats
// from its cache for an hour.
constexpr double kCacheSeconds = 3600;  // nothing changes names or sizes while mounted
// --trace: every transfer of the medium to standard error.
bool trace = false;

// Name-to-inode pairs shared by `Lookup` and `ReadDirectory`, so both list the same files.
struct Entry {
  fuse_ino_t ino;
  const char* name;
};
constexpr Entry kEntries[] = {
    {kMediumIno, "medium"}, {kControlIno, "control"}, {kLastWritesIno, "last-writes"}};

// The `MediumModel` passed to `fuse_session_new` in `main` comes back with every request as its
// user data.
MediumModel& Medium(fuse_req_t request) {
  return *static_cast<MediumModel*>(fuse_req_userdata(request));
}

// Fills `status` for an inode and returns false for any unknown one; only the medium and
// last-writes files report a size, and blocks are that size rounded up to 512-byte units, e.g.
// 1000 bytes gives 2.
bool Attributes(const MediumModel& medium, fuse_ino_t ino, struct stat* status) {
  *status = {};
  status->st_ino = ino;
  status->st_uid = getuid();
  status->st_gid = getgid();
  // Every stat reports the current time; no times are stored.
  status->st_mtime = status->st_ctime = status->st_atime = time(nullptr);
  if (ino == FUSE_ROOT_ID) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
  } else if (ino == kMediumIno || ino == kControlIno || ino == kLastWritesIno) {
    // The last-writes file is read-only for its owner; the other two files are read-write.
    status->st_mode = S_IFREG | (ino == kLastWritesIno ? 0400 : 0600);
    status->st_nlink = 1;
    if (ino == kMediumIno) status->st_size = static_cast<off_t>(medium.claimedBytes());
    if (ino == kLastWritesIno) status->st_size = static_cast<off_t>(medium.lastWrites().size());
    status->st_blocks = (status->st_size + 511) / 512;
  } else {
    return false;
  }
  return true;
}

void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
  for (const Entry& entry : kEntries) {
    // Only names directly in the root are known; anything else gets `ENOENT`.
    if (parent == FUSE_ROOT_ID && strcmp(name, entry.name) == 0) {
      fuse_entry_param reply{};
      reply.ino = entry.ino;
      reply.attr_timeout = reply.entry_timeout = kCacheSeconds;
      Attributes(Medium(request), entry.ino, &reply.attr);
      fuse_reply_entry(request, &reply);
      return;
    }
  }
  fuse_reply_err(request, ENOENT);
}

void GetAttributes(fuse_req_t request, fuse_ino_t ino, fuse_file_info*) {
  struct stat status;
  if (!Attributes(Medium(request), ino, &status)) {
    fuse_reply_err(request, ENOENT);
    return;
  }
  fuse_reply_attr(request, &status, kCacheSeconds);
}

// Sizes and times stay as they are (an open with O_TRUNC of the control file lands here).
void SetAttributes(fuse_req_t request, fuse_ino_t ino, struct stat*, int, fuse_file_info* file) {
  // Any change of attributes is ignored and the current ones are returned, so truncating opens
  // succeed without changing anything.
  GetAttributes(request, ino, file);
}

// `offset` is an index into the list below ("." and ".." first); each entry carries `i + 1` as the
// offset to resume from, so a call with offset 2 starts at "medium".
void ReadDirectory(fuse_req_t request, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
  if (ino != FUSE_ROOT_ID) {
    fuse_reply_err(request, ENOTDIR);
    return;
  }
  std::vector<std::pair<fuse_ino_t, const char*>> names = {{FUSE_ROOT_ID, "."},
                                                           {FUSE_ROOT_ID, ".."}};
  for (const Entry& entry : kEntries) names.push_back({entry.ino, entry.name});
  std::vector<char> buffer(size);
  size_t used = 0;
  for (size_t i = static_cast<size_t>(offset); i < names.size(); ++i) {
    struct stat status {};
    status.st_ino = names[i].first;
    status.st_mode = names[i].first == FUSE_ROOT_ID ? S_IFDIR : S_IFREG;
    // `fuse_add_direntry` returns the size the entry needs even when it does not fit; in that case
    // the loop stops and the rest is left for the next call.
    const size_t needed = fuse_add_direntry(request, buffer.data() + used, size - used,
                                            names[i].second, &status, static_cast<off_t>(i + 1));
    if (needed > size - used) break;
    used += needed;
  }
  // May reply with zero bytes, which ends the listing for the caller.
  fuse_reply_buf(request, buffer.data(), used);
}

void Open(fuse_req_t request, fuse_ino_t ino, fuse_file_info* file) {
  if (ino != kMediumIno && ino != kControlIno && ino != kLastWritesIno) {
    // The root is a directory and cannot be opened as a file; any other unknown inode does not
    // exist.
    fuse_reply_err(request, ino == FUSE_ROOT_ID ? EISDIR : ENOENT);
    return;
  }
  // Only read-only opens of the last-writes file are allowed.
  if (ino == kLastWritesIno && (file->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(request, EACCES);
    return;
  }
  file->direct_io = 1;  // no page cache: every transfer reaches the medium
  // Nothing the kernel may have cached is reused, since the medium's data can change under it.
  file->keep_cache = 0;
  fuse_reply_open(request, file);
}

// Replies to a read of `size` bytes at `offset` of a file whose content is `length` `bytes`.
void ReplySlice(fuse_req_t request, const void* bytes, size_t length, size_t size, off_t offset) {
  // The start is clamped to the content length, so a read past the end replies with nothing; e.g.
  // length 10, offset 8, size 4096 replies 2 bytes.
  const size_t start = std::min(length, static_cast<size_t>(offset));
  fuse_reply_buf(request, static_cast<const char*>(bytes) + start, std::min(size, length - start));
}

void Read(fuse_req_t request, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
  MediumModel& medium = Medium(request);
  // The status text is built anew for each read, so successive reads see current counters.
  if (ino == kControlIno) {
    const std::string status = medium.Status();
    ReplySlice(request, status.data(), status.size(), size, offset);
    return;
  }
  if (ino == kLastWritesIno) {
    const ZeroedArray<uint8_t>& record = medium.lastWrites();
    ReplySlice(request, record.data(), record.size(), size, offset);
    return;
  }
  std::vector<uint8_t> data(size);
  size_t done;
  // `done` may be less than `size`; only that many bytes are returned when there is no error.
  const int error = medium.Read(static_cast<uint64_t>(offset), size, data.data(), &done);
  if (trace) {
    // Printed for every read, successful or not.
    fprintf(stderr, "read %lld +%zu: %s\n", static_cast<long long>(offset), size, strerror(error));
  }
  if (error) {
    fuse_reply_err(request, error);
    return;
  }
  fuse_reply_buf(request, reinterpret_cast<const char*>(data.data()), done);
}

void Write(fuse_req_t request, fuse_ino_t ino, const char* data, size_t size, off_t offset,
           fuse_file_info*) {
  MediumModel& medium = Medium(request);
  // A write to the control file is split into lines, each handed to `MediumModel::Command` in
  // order.
  if (ino == kControlIno) {
    const std::string text(data, size);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      // Blank or whitespace-only lines, such as one after a final newline, are skipped.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (std::string problem = medium.Command(line); !problem.empty()) {
        fprintf(stderr, "kestrum_fake_medium: %s\n", problem.c_str());
        // The first rejected line fails the whole write with `EINVAL`; lines before it have
        // already been applied, lines after it are not.
        fuse_reply_err(request, EINVAL);
        return;
      }
    }
    // On success the whole buffer counts as written.
    fuse_reply_write(request, size);
    return;
  }
  size_t done;
  const int error = medium.Write(static_cast<uint64_t>(offset), size,
                                 reinterpret_cast<const uint8_t*>(data), &done);
  if (trace) {
    fprintf(stderr, "write %lld +%zu: %s\n", static_cast<long long>(offset), size, strerror(error));
  }
  if (error) {
    fuse_reply_err(request, error);
    return;
  }
  // Replies with the bytes the model accepted, which may be fewer than asked.
  fuse_reply_write(request, done);
}

void Sync(fuse_req_t request, fuse_ino_t ino, int, fuse_file_info*) {
  // Only the medium file is synced through the model; a sync of the other files succeeds without
  // doing anything.
  const int error = ino == kMediumIno ? Medium(request).Sync() : 0;
  if (trace) fprintf(stderr, "sync: %s\n", strerror(error));
  fuse_reply_err(request, error);
}

// Flush succeeds on any file with nothing to do.
void Flush(fuse_req_t request, fuse_ino_t, fuse_file_info*) { fuse_reply_err(request, 0); }

// No holes can be punched in it: a loop device then does without discard.
void Allocate(fuse_req_t request, fuse_ino_t, int, off_t, off_t, fuse_file_info*) {
  fuse_reply_err(request, EOPNOTSUPP);
}

struct StorageWord {
  const char* word;
  Storage storage;
};
// The `--storage` words and the `Storage` mode each selects; `main` searches this table.
constexpr StorageWord kStorageWords[] = {{"wrap", Storage::kWrap},
                                         {"drop-zeros", Storage::kDropAsZeros},
                                         {"drop-ones", Storage::kDropAsOnes},
                                         {"log-zeros", Storage::kLogLostAsZeros},
                                         {"log-newer", Storage::kLogLostAsNewer},
                                         {"map-on-demand", Storage::kMappedOnDemand}};

// Prints the problem and the usage text, with the model's own list of fault commands, and returns
// exit code 2 for `main` to return.
int Usage(const char* problem) {
  fprintf(stderr,
          "kestrum_fake_medium: %s\n"
          "usage: kestrum_fake_medium --claimed BYTES [--real BYTES]\n"
          "                           [--storage wrap|drop-zeros|drop-ones|log-zeros|log-newer|\n"
          "                                      map-on-demand] [--cache BYTES]\n"
          "                           [--fault COMMAND]... [--ready-fd FD] [--trace] MOUNTPOINT\n"
          "  --claimed BYTES   the size of the file \"medium\"\n"
          "  --real BYTES      the bytes it really holds (default: all it claims)\n"
          "  --storage         how it keeps data in less room than it claims:\n"
          "    wrap            position X lands on X modulo the real size (the default)\n"
          "    drop-zeros      writes past the real size are dropped; reads there give zeros\n"
          "    drop-ones       the same, but reads there give 0xFF bytes\n"
          "    log-zeros       each 512-byte sector written goes to the next place of a ring of\n"
          "                    the real size, whatever its position; once the ring comes round,\n"
          "                    each takes the place of the one written longest ago, which then\n"
          "                    reads zeros\n"
          "    log-newer       the same, but a sector that lost its place reads what lies there\n"
          "                    now (the data of a sector written later)\n"
          "    map-on-demand   each 512-byte sector gets a place of the real size when first\n"
          "                    written, wherever it lies; once all are taken, sectors written\n"
          "                    for the first time are dropped and read zeros\n"
          "  --cache BYTES     a controller cache of BYTES in front of the storage: reads of the\n"
          "                    last BYTES written (4 KiB pages) are answered from it\n"
          "  --fault COMMAND   a fault armed from the start, as written to the file \"control\":\n"
          "%s"
          "  --ready-fd FD     write a line to FD once mounted, then close it\n"
          "  --trace           log every read, write and sync of the medium to standard error\n",
          problem, MediumModel::Usage());
  return 2;
}

// Base 0 also accepts hex ("0x1000" gives 4096) and octal; trailing characters, zero, overflow and
// a leading '-' (which `strtoull` would wrap to a huge value) are all rejected.
bool ParseSize(const char* text, uint64_t* value) {
  char* end = nullptr;
  // Cleared first, since `strtoull` sets `errno` only on failure.
  errno = 0;
  *value = strtoull(text, &end, 0);
  return errno == 0 && *end == '\0' && *value > 0 && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  // Never outlive the test that started it (its thread, strictly): the signal ends the loop.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  uint64_t claimed = 0, real = 0, cache = 0;
  Storage storage = Storage::kWrap;
  std::vector<std::string> faults;
  int readyFd = -1;
  const char* mountPoint = nullptr;
  // Options that take a value read it from the next argument and skip it by the `++i` at the end
  // of the loop body.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (option == "--claimed" && value) {
      if (!ParseSize(value, &claimed)) return Usage("--claimed needs a number of bytes");
    } else if (option == "--real" && value) {
      if (!ParseSize(value, &real)) return Usage("--real needs a number of bytes");
    } else if (option == "--storage" && value) {
      const auto* known =
          std::find_if(std::begin(kStorageWords), std::end(kStorageWords),
                       [&](const StorageWord& word) { return strcmp(word.word, value) == 0; });
      if (known == std::end(kStorageWords)) {
        return Usage(
            "--storage takes wrap, drop-zeros, drop-ones, log-zeros, log-newer or map-on-demand");
      }
      storage = known->storage;
    } else if (option == "--cache" && value) {
      if (!ParseSize(value, &cache)) return Usage("--cache needs a number of bytes");
    } else if (option == "--fault" && value) {
      faults.push_back(value);
    } else if (option == "--trace") {
      trace = true;
      // `--trace` takes no value, so `continue` bypasses the `++i`.
      continue;
    } else if (option == "--ready-fd" && value) {
      readyFd = atoi(value);
    } else if (option[0] != '-' && !mountPoint && i == argc - 1) {
      mountPoint = argv[i];
      continue;
    } else {
      return Usage(("unexpected argument: " + option).c_str());
    }
    ++i;
  }
  // Both the mount point and the claimed size are required.
  if (!mountPoint || claimed == 0) return Usage("a claimed size and a mount point are needed");
  // Without `--real` the medium holds all it claims.
  if (real == 0) real = claimed;
  // The sizes are checked for this storage mode before the model is built.
  if (std::string problem = MediumModel::SizeProblem(claimed, real, storage); !problem.empty()) {
    return Usage(problem.c_str());
  }

  auto medium = std::make_unique<MediumModel>(claimed, real, storage, cache);
  // Faults from the command line are applied in order before mounting, so they are armed from the
  // first request; any rejected one ends the program with the usage text.
  for (const std::string& fault : faults) {
    if (std::string problem = medium->Command(fault); !problem.empty()) {
      return Usage(problem.c_str());
    }
  }

  fuse_lowlevel_ops operations{};
  operations.lookup = Lookup;
  operations.getattr = GetAttributes;
  operations.setattr = SetAttributes;
  operations.readdir = ReadDirectory;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  operations.fsync = Sync;
  operations.flush = Flush;
  operations.fallocate = Allocate;

  char program[] = "kestrum_fake_medium";
  char optionFlag[] = "-o";
  char mountOptions[] = "fsname=kestrum_fake_medium,subtype=kestrum_fake_medium";
  char* fuseArgv[] = {program, optionFlag, mountOptions, nullptr};
  // FUSE receives its own argument list naming the file system and subtype; none of this program's
  // options are passed on.
  fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
  // The model pointer becomes each request's user data and must outlive the session, which
  // `medium` does by living to the end of `main`.
  fuse_session* session = fuse_session_new(&args, &operations, sizeof operations, medium.get());
  // The arguments are freed once the session has taken what it needs.
  fuse_opt_free_args(&args);
  if (session == nullptr) return 1;
  int status = 1;
  if (fuse_set_signal_handlers(session) == 0) {
    if (fuse_session_mount(session, mountPoint) == 0) {
      // The ready line is written only once mounting has succeeded, so whoever waits on the
      // descriptor can use the files at once.
      if (readyFd >= 0) {
        const char ready[] = "ready\n";
        if (write(readyFd, ready, sizeof ready - 1) < 0) perror("kestrum_fake_medium: ready fd");
        close(readyFd);
      }
      // Requests are served one at a time until a signal or unmount ends the loop; exit status 0
      // only if the loop ended without error.
      status = fuse_session_loop(session) == 0 ? 0 : 1;
      fuse_session_unmount(session);
    }
    // Cleanup runs in reverse order of setup: unmount, then the signal handlers, then the session
    // itself.
    fuse_remove_signal_handlers(session);
  }
  fuse_session_destroy(session);
  return status;
}
