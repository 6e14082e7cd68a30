#include <windows.h>

#include "platform/directory_entries.h"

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
