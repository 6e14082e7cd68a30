/*
 * Tells whether a path, once in UTF-8, fits the kernel's byte limits for whole paths and single
 * names.
 */
#include <string>

#include "platform/path.h"
#include "platform/text.h"

bool PathFits(const wchar_t* path) {
  const std::string bytes = Utf8FromWide(path);
  const size_t nameStart = bytes.rfind('/') + 1;  // 0 where there is no separator
  return bytes.size() < kPathBytes && bytes.size() - nameStart <= kNameBytes;
}
