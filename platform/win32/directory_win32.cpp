#include <windows.h>

#include "platform/directory.h"
#include "platform/directory_entries.h"

PathKind QueryPathKind(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kUnreachable;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory : PathKind::kOther;
}

// Asked through a handle of the directory itself, so that a volume mounted on a folder is the one
// that answers.
bool MayCreateFilesIn(const wchar_t* path) {
  const HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD flags = 0;
  const BOOL known =
      GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
  CloseHandle(handle);
  return !known || (flags & FILE_READ_ONLY_VOLUME) == 0;
}

bool AnyEntry(const std::wstring& directory, const std::function<bool(const wchar_t*)>& matches) {
  WIN32_FIND_DATAW entry;
  // FindExInfoBasic leaves out the short names, which the match never looks at.
  const HANDLE search = FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L".." && matches(name.c_str())) found = true;
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}
