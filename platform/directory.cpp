// The name matching of FindFirstMatch, the same on every platform: Windows' own matching of a
// mask also looks at the short 8.3 names, where "*.kst" finds "report.kstx".
#include "platform/directory.h"

#include <cwctype>
#include <string>

#include "platform/directory_entries.h"
#include "platform/path.h"

namespace {

bool SameLetter(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

}  // namespace

bool NameMatches(const wchar_t* pattern, const wchar_t* name) {
  // Iterative wildcard match: on a mismatch, let the last '*' swallow one more character.
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*name != L'\0') {
    if (*pattern == L'*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == L'?' || (*pattern != L'\0' && SameLetter(*pattern, *name))) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == L'\0';
}

bool FindFirstMatch(const wchar_t* mask) {
  const std::wstring whole(mask);
  const size_t separator = whole.rfind(kPathSeparator);
  if (separator == std::wstring::npos) return false;
  // The directory keeps its separator, so that a root ("/", "E:\") stays one.
  const std::wstring pattern = whole.substr(separator + 1);
  return AnyEntry(whole.substr(0, separator + 1),
                  [&pattern](const wchar_t* name) { return NameMatches(pattern.c_str(), name); });
}
