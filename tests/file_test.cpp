// The test file itself: an open that fails part way leaves the directory as it found it.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr uint64_t MB = 1048576;

// Makes every open fail once the file is open, as on a file system without locks.
class LockingFails {
 public:
  LockingFails() { File::FailLockingForTesting(kErrorNoLocks); }
  ~LockingFails() { File::FailLockingForTesting(0); }
};

}  // namespace

TEST(FileOpen, AFailedOpenRemovesTheFileItCreatedAndNothingElse) {
  const struct {
    const char* name;
    File::Mode mode;
    bool existsBefore;
    unsigned failedOpen;  // while locking fails
    unsigned nextOpen;    // once it works again
  } cases[] = {
      {"a new file", File::Mode::kCreateNewReadWrite, false, kErrorNoLocks, 0},
      {"an existing file to read", File::Mode::kOpenExistingRead, true, kErrorNoLocks, 0},
      {"a name taken by another file", File::Mode::kCreateNewReadWrite, true, kErrorFileExists,
       kErrorFileExists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("1.kst");
    const std::wstring widePath = WideFromUtf8(path);
    if (c.existsBefore) WritePatternFile(path, 0, 1);
    {
      LockingFails failing;
      File file;
      EXPECT_EQ(file.Open(widePath.c_str(), c.mode), c.failedOpen);
    }
    EXPECT_EQ(std::filesystem::exists(path), c.existsBefore);
    if (c.existsBefore) {
      EXPECT_EQ(FileSize(path), MB);
    }
    File file;
    EXPECT_EQ(file.Open(widePath.c_str(), c.mode), c.nextOpen);
  }
}
