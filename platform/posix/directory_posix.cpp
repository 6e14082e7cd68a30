#include <dirent.h>

#include <memory>

#include "platform/directory_entries.h"
#include "platform/text.h"

bool AnyEntry(const std::wstring& directory, const std::function<bool(const wchar_t*)>& matches) {
  std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(Utf8FromWide(directory.c_str()).c_str()),
                                             closedir);
  if (!stream) return false;
  while (dirent* entry = readdir(stream.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (matches(WideFromUtf8(name).c_str())) return true;
  }
  return false;
}
