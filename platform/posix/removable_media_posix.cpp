#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/removable_media.h"
#include "platform/text.h"

namespace {

// The name of the user who runs the program, as the desktop names the user's media folder.
std::string UserName() {
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> strings(4096);
  if (getpwuid_r(getuid(), &entry, strings.data(), strings.size(), &found) != 0 ||
      found == nullptr) {
    return std::string();
  }
  return entry.pw_name;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::wstring RemovableMediaDirectory() {
  // udisks mounts under /run/media/USER on some distributions and /media/USER on others;
  // older systems and hand-made mounts use /media itself.
  const std::string user = UserName();
  std::vector<std::string> candidates;
  if (!user.empty()) candidates = {"/run/media/" + user, "/media/" + user};
  candidates.push_back("/media");
  for (const std::string& candidate : candidates) {
    if (IsDirectory(candidate)) return WideFromUtf8(candidate);
  }
  return std::wstring();
}
