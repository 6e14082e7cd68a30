#include "engine/kst_file_name.h"

#include "engine/session.h"
#include "platform/path.h"
#include "platform/text.h"

const wchar_t* TestFileSeparator() {
  const std::wstring& path = *TestSession.targetPath;
  return !path.empty() && path.back() == kPathSeparator ? L"" : kPathSeparatorText;
}

namespace {

// Composes the name of test file `number` into `name` of kFileNameChars. Returns true when the
// whole name fit and the system takes it.
bool ComposeName(wchar_t* name, unsigned long long number) {
  return FormatText(name, kFileNameChars, L"%ls%ls%llu.kst", TestSession.targetPath->c_str(),
                    TestFileSeparator(), number) &&
         PathFits(name);
}

}  // namespace

bool TestFileNamesFit() {
  wchar_t longest[kFileNameChars];
  return ComposeName(longest, ~0ull);
}

bool ComposeTestFileName(uint64_t number) {
  return ComposeName(TestSession.fileName, static_cast<unsigned long long>(number));
}
