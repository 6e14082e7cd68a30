/*
 * Answers questions about paths from their attributes, their volume's flags and their directory's
 * entries: what a path is, whether files may be created in it, and whether any entry passes a
 * test.
 */
#include <windows.h>

#include "platform/directory.h"
#include "platform/directory_entries.h"
#include "platform/win32/volume_information_win32.h"

PathKind QueryPathKind(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kUnreachable;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory : PathKind::kOther;
}

// A volume that cannot tell its flags is not known to refuse.
bool MayCreateFilesIn(const wchar_t* path) {
  if (QueryPathKind(path) != PathKind::kDirectory) return false;
  DWORD serial = 0;
  DWORD flags = 0;
  return !QueryVolumeInformation(path, &serial, &flags) || (flags & FILE_READ_ONLY_VOLUME) == 0;
}

// The pattern is the directory plus "*", so the directory must end in a separator: "C:\data\"
// searches "C:\data\*".
bool AnyEntry(const std::wstring& directory, const std::function<bool(const wchar_t*)>& matches) {
  WIN32_FIND_DATAW entry;
  // FindExInfoBasic leaves out the short names, which the match never looks at.
  const HANDLE search = FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  // A directory that cannot be searched counts as having no matching entry.
  if (search == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L".." && matches(name.c_str())) found = true;
  } while (!found && FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}
