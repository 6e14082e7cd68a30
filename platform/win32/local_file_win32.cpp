/*
 * Reads and writes the program's own files through CreateFileW handles kept in handle_, where -1
 * stands for closed. A single ReadFile or WriteFile takes a DWORD count, so Write and ReadUpTo
 * loop in pieces of at most 1 GiB. Read turns a short read into an error, while ReadUpTo stops
 * quietly at the end. Free functions rename with write-through, remove, create chains of
 * directories and list files by suffix.
 */
#include <windows.h>

#include <algorithm>

#include "platform/local_file.h"
#include "platform/text.h"

namespace {

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Others may read the file while it is open but not write or delete it; *handle changes only on
// success.
unsigned OpenFile(const std::string& path, DWORD access, DWORD disposition, intptr_t* handle) {
  HANDLE opened = CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return GetLastError();
  *handle = reinterpret_cast<intptr_t>(opened);
  return 0;
}

}  // namespace

LocalFile::~LocalFile() { Close(); }

unsigned LocalFile::Create(const std::string& path) {
  // CREATE_ALWAYS empties a file that already exists.
  return OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS, &handle_);
}

unsigned LocalFile::OpenForReading(const std::string& path) {
  return OpenFile(path, GENERIC_READ, OPEN_EXISTING, &handle_);
}

unsigned LocalFile::Write(const void* data, size_t size) {
  for (size_t done = 0; done < size;) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    if (!WriteFile(Handle(handle_), static_cast<const char*>(data) + done, piece, &put, nullptr)) {
      return GetLastError();
    }
    // A call that succeeds yet moves no bytes would make this loop spin forever, so it counts as a
    // fault.
    if (put == 0) return ERROR_WRITE_FAULT;
    done += put;
  }
  return 0;
}

unsigned LocalFile::Read(void* data, size_t size) {
  size_t got = 0;
  const unsigned error = ReadUpTo(data, size, &got);
  // Asking for 100 bytes with 60 left before the end gives ERROR_HANDLE_EOF, though the 60 are
  // already in data.
  return error != 0 ? error : got < size ? ERROR_HANDLE_EOF : 0;
}

unsigned LocalFile::ReadUpTo(void* data, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    DWORD piece = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size - *got, 1u << 30));
    if (!ReadFile(Handle(handle_), static_cast<char*>(data) + *got, asked, &piece, nullptr)) {
      return GetLastError();
    }
    // Zero bytes from a successful ReadFile means the end of the file: success, with *got short of
    // size.
    if (piece == 0) return 0;
    *got += piece;
  }
  return 0;
}

unsigned LocalFile::Seek(uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN) ? 0 : GetLastError();
}

unsigned LocalFile::Sync() { return FlushFileBuffers(Handle(handle_)) ? 0 : GetLastError(); }

unsigned LocalFile::Close() {
  if (handle_ == -1) return 0;
  const bool closed = CloseHandle(Handle(handle_));
  handle_ = -1;
  return closed ? 0 : GetLastError();
}

unsigned RenameDurably(const std::string& from, const std::string& to) {
  return MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : GetLastError();
}

unsigned RemoveDurably(const std::string& path) {
  if (DeleteFileW(WideFromUtf8(path).c_str())) return 0;
  const unsigned error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

unsigned MakeDirectories(const std::string& directory) {
  // The search starts at index 3 to pass over a drive root: for "C:\a\b" it creates "C:\a", then
  // the whole path, and a part that already exists is passed over.
  for (size_t end = directory.find_first_of("\\/", 3);; end = directory.find_first_of("\\/", end + 1)) {
    const std::string part = directory.substr(0, end);
    if (!CreateDirectoryW(WideFromUtf8(part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return GetLastError();
    }
    if (end == std::string::npos) return 0;
  }
}

std::vector<std::string> ListFilesEndingIn(const std::string& directory,
                                           const std::string& suffix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WideFromUtf8(directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    // The name must be longer than the suffix, so a file named just the suffix is left out; a
    // failed search gives an empty list.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Sorting by the bytes of the UTF-8 names keeps the order the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string StateDirectory() {
  wchar_t local[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  // An unset variable, or one too long for the buffer, yields an empty string.
  if (length == 0 || length >= MAX_PATH) return "";
  return Utf8FromWide(local) + "\\Kestrum";
}
