// Test files on Windows: CreateFileW without sharing (the open is exclusive) and with
// FILE_FLAG_NO_BUFFERING (transfers bypass the system cache, in whole sectors to and from
// page-aligned memory, which the engine's blocks are).
#include <windows.h>

#include <algorithm>

#include "platform/file.h"
#include "platform/file_test_seams.h"
#include "platform/win32/storage_layers_win32.h"

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Only plain disk files are test files; checked on the open handle, before anything is read.
// The open never follows a reparse point (a symbolic link, a junction): it opens the point
// itself, which is refused here.
unsigned CheckPlainFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kErrorNotPlainFile;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return GetLastError();
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorIsDirectory;
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorSymbolicLink;
  return 0;
}

// Removes the file this open created and then could not use, so that the name is free for the
// next run. Through the handle: the very file created, whatever its name stands for now.
void RemoveCreatedFile(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  (void)SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

unsigned File::Open(const wchar_t* path, Mode mode) {
  const bool creating = mode == Mode::kCreateNewReadWrite;
  const bool reading = mode == Mode::kOpenExistingRead;
  const bool cached = CachedIoForcedForTesting();
  const DWORD access = creating  ? GENERIC_READ | GENERIC_WRITE | DELETE
                       : reading ? GENERIC_READ
                                 : GENERIC_READ | GENERIC_WRITE;
  const HANDLE file = CreateFileW(
      path, access, 0, nullptr, creating ? CREATE_NEW : OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | (cached ? 0 : FILE_FLAG_NO_BUFFERING),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();

  unsigned error = CheckPlainFile(file);
  if (error == 0) error = LockFailureForTesting();
  if (error != 0) {
    if (creating) RemoveCreatedFile(file);
    CloseHandle(file);
    return error;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  position_ = 0;
  bypassesCache_ = !cached;
  // Nothing empties the system cache for a file read through it.
  readsFromMedium_ = reading && !cached && ReachOfVolume(path) == MediumReach::kThroughFileSystem;
  return 0;
}

unsigned File::ReadSome(void* buffer, size_t size, size_t* got) {
  DWORD transferred = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  if (!ReadFile(AsHandle(handle_), buffer, chunk, &transferred, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF) return error;
  }
  *got = transferred;
  return 0;
}

unsigned File::Seek(uint64_t position) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  if (!SetFilePointerEx(AsHandle(handle_), distance, nullptr, FILE_BEGIN)) return GetLastError();
  position_ = position;
  return 0;
}

unsigned File::WriteSome(const void* buffer, size_t size, size_t* written) {
  DWORD transferred = 0;
  // The engine writes blocks of 1 MiB: the size always fits.
  const BOOL ok =
      WriteFile(AsHandle(handle_), buffer, static_cast<DWORD>(size), &transferred, nullptr);
  *written = transferred;
  return ok ? 0 : GetLastError();
}

unsigned File::CutAt(uint64_t position) {
  if (unsigned code = Seek(position)) return code;
  return SetEndOfFile(AsHandle(handle_)) ? 0 : GetLastError();
}

// Unbuffered writes left nothing in the system cache; this makes the device write back its own.
unsigned File::Sync() { return FlushFileBuffers(AsHandle(handle_)) ? 0 : GetLastError(); }

unsigned File::Size(uint64_t* bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size)) return GetLastError();
  *bytes = static_cast<uint64_t>(size.QuadPart);
  return 0;
}

unsigned File::Close() {
  if (handle_ == -1) return 0;
  const HANDLE file = AsHandle(handle_);
  handle_ = -1;
  return CloseHandle(file) ? 0 : GetLastError();
}
