// A test file, opened exclusively and read or written in whole blocks past the system's file
// cache. One thread uses a File at a time; the file is closed when the object goes away.
// Failures are system error codes (0 is success): errno on POSIX, GetLastError on Windows, as
// the engine reports them with their text.
#pragma once

#include <cstddef>
#include <cstdint>

// The codes the engine and the tests judge by meaning rather than by number, named per
// platform: kErrorFileExists, kErrorBusy, kErrorDiskFull..., IsFileNotFound (no such file or
// directory on the way) and IsDiskFull (a full medium or an exhausted quota).
#ifdef _WIN32
#include "platform/win32/error_codes_win32.h"
#else
#include "platform/posix/error_codes_posix.h"
#endif

class File {
 public:
  enum class Mode {
    kCreateNewReadWrite,  // fails with kErrorFileExists when the name exists: test files are never
                          // reused
    kOpenExistingRead,
    kOpenExistingWrite,  // writes on in a test file that an interrupted run left
  };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path` (the whole name) exclusively: while it is open, every other open of the same
  // file by this program or another that locks (on Windows: any other open) fails with
  // kErrorBusy. Only regular files open; symbolic links (reparse points), directories, pipes and
  // devices are refused without being followed or read.
  // POSIX: data bypasses the file cache where the file system allows it; in any case an open for
  // reading and every Sync drop the file's cached pages, so that data read comes from the
  // medium. An open for reading also empties the caches beneath the file system that it can
  // reach (storage_layers.h); ReadsFromMedium() then tells whether any cache may still answer.
  // Windows: data bypasses the system cache (unbuffered I/O) on every local volume.
  // An open that fails after creating a new file removes it again.
  // REQUIRES: not open. Returns 0 or the error (IsFileNotFound: no such file).
  unsigned Open(const wchar_t* path, Mode mode);

  // The descriptor (POSIX) or HANDLE (Windows), for the platform's own transfers of the
  // file (transfer_queue.h). REQUIRES: open.
  intptr_t NativeHandle() const { return handle_; }

  // Whether its transfers bypass the system's file cache (O_DIRECT, FILE_FLAG_NO_BUFFERING).
  bool BypassesCache() const { return bypassesCache_; }

  // For a file opened for reading: true when no cache between it and its medium can answer its
  // reads, false when one may (a layer this program cannot empty). False for a file opened for
  // writing.
  bool ReadsFromMedium() const { return readsFromMedium_; }

  // Reads `size` bytes at the current position into `buffer` (page-aligned, `size` a multiple
  // of 4096) and advances; fewer only at the end of the file (*bytesRead 0 when already there).
  // Smaller reads, down to one 512-byte sector at a multiple of 512 into a buffer aligned so,
  // go through where the medium's sectors are that small; elsewhere they fail.
  // Returns 0 or the error; an error partway returns the error, not the bytes before it.
  unsigned Read(void* buffer, size_t size, size_t* bytesRead);

  // Moves the current position to `position` (a multiple of 512) bytes from the file's start.
  // Returns 0 or the error.
  unsigned Seek(uint64_t position);

  // Writes all `size` bytes of `buffer` (aligned as for Read) at the current position, or none:
  // a write that failed or stored only part of the block is cut back to the block's start, so
  // that the file holds whole blocks only; one that stored part without an error is reported as
  // kErrorDiskFull, since the medium ran full. Returns 0 or the error.
  unsigned WriteWhole(const void* buffer, size_t size);

  // Cuts the file off at `position` bytes and moves the current position there.
  // Returns 0 or the error.
  unsigned CutAt(uint64_t position);

  // Makes the data written so far durable on the medium and drops it from the cache.
  // Returns 0 or the error.
  unsigned Sync();

  // The file's size in bytes. Returns 0 or the error.
  unsigned Size(uint64_t* bytes);

  // Closes the file. Returns 0 or the error; the file is closed either way.
  unsigned Close();

  // Tests use this to go through the cache on file systems that would bypass it. On Windows,
  // where nothing empties that cache, such a file never reads from the medium.
  static void ForceCachedIoForTesting(bool force);
  // Tests use this to make every Open fail with `error` once the file is open (0: never), as a
  // file system without locks would.
  static void FailLockingForTesting(unsigned error);

 private:
  // The platform's own steps (file_posix.cpp, file_win32.cpp) of Read and WriteWhole (file.cpp).
  // Reads at most `size` bytes at the current position, which the caller then advances;
  // *got 0 at the end of the file.
  unsigned ReadSome(void* buffer, size_t size, size_t* got);
  // Writes at most `size` bytes at the current position; *written: how many were stored.
  unsigned WriteSome(const void* buffer, size_t size, size_t* written);

  intptr_t handle_ = -1;  // the descriptor (POSIX) or the HANDLE (Windows); -1 when closed
  uint64_t position_ = 0;
  bool readsFromMedium_ = false;
  bool bypassesCache_ = false;
};
