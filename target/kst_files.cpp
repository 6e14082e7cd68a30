#include "target/kst_files.h"

#include <optional>
#include <string>

#include "engine/kst_file_name.h"
#include "engine/session.h"
#include "engine/space.h"
#include "platform/directory.h"
#include "platform/directory_entries.h"
#include "platform/file.h"
#include "platform/text.h"

void SetTargetPath(const wchar_t* path) {
  if (path == nullptr) {
    TestSession.targetPath.reset();
  } else {
    TestSession.targetPath = path;
  }
  RememberTargetMedium();
}

uint64_t MeasureTestFiles(uint64_t* files, unsigned* failure) {
  uint64_t sumMB = 0;
  bool shortFileSeen = false;
  if (failure != nullptr) *failure = 0;
  for (uint64_t number = 1;; ++number) {
    if (files != nullptr) *files = number - 1;
    if (!ComposeTestFileName(number)) return sumMB;  // no such name can exist
    uint64_t bytes;
    {
      File file;
      unsigned code = file.Open(TestSession.fileName, File::Mode::kOpenExistingRead);
      // A size that cannot be read ends the walk like a file that cannot be opened.
      if (code == 0) code = file.Size(&bytes);
      if (code != 0) {
        if (failure != nullptr && !IsFileNotFound(code)) *failure = code;
        return sumMB;
      }
    }
    if (shortFileSeen) return TEST_FILES_MISSIZED;
    if (bytes % kBytesPerMB != 0) return TEST_FILES_MISSIZED;
    sumMB += bytes >> kMBShift;
    if (bytes != TEST_FILE_SIZE) shortFileSeen = true;
  }
}

namespace {

// The number of a test file's own name: a number without leading zeros, then ".kst" in any case.
std::optional<uint64_t> TestFileNumber(const std::wstring& name) {
  if (!NameMatches(L"*.kst", name.c_str()) || name[0] == L'0') return std::nullopt;
  return ParseDecimal(name.substr(0, name.size() - 4));
}

}  // namespace

bool FindTestFileAfter(uint64_t number) {
  const std::wstring directory = *TestSession.targetPath + TestFileSeparator();
  return AnyEntry(directory, [number](const wchar_t* name) {
    const std::optional<uint64_t> found = TestFileNumber(name);
    return found && *found > number;
  });
}

bool FindTestFiles() {
  // A mask cut short would search another directory.
  return FormatText(TestSession.fileName, kFileNameChars, L"%ls%ls*.kst",
                    TestSession.targetPath->c_str(), TestFileSeparator()) &&
         FindFirstMatch(TestSession.fileName);
}
