/*
 * Builds the standard library's path from a wide name, per platform.
 */
#include "platform/path.h"

#include "platform/text.h"

std::filesystem::path FileSystemPath(const wchar_t* name) {
  if constexpr (kWideTextIsUtf16) return std::filesystem::path(name);
  return std::filesystem::path(Utf8FromWide(name));
}
