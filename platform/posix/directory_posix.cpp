#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/directory.h"
#include "platform/directory_entries.h"
#include "platform/text.h"

PathKind QueryPathKind(const wchar_t* path) {
  struct stat node;
  if (stat(Utf8FromWide(path).c_str(), &node) != 0) return PathKind::kUnreachable;
  return S_ISDIR(node.st_mode) ? PathKind::kDirectory : PathKind::kOther;
}

// The kernel's own judgement for this process's effective ids: EROFS on a file system mounted
// read-only (root included), EACCES where the permissions refuse.
bool MayCreateFilesIn(const wchar_t* path) {
  return faccessat(AT_FDCWD, Utf8FromWide(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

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
