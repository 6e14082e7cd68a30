#include <string>

#include "platform/path.h"
#include "platform/text.h"

bool PathFits(const wchar_t* path) {
  const std::string bytes = Utf8FromWide(path);
  if (bytes.size() >= kPathBytes) return false;
  size_t componentStart = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '/') continue;
    if (i - componentStart > kNameBytes) return false;
    componentStart = i + 1;
  }
  return true;
}
