// What stands between a directory's files and their medium on Windows: the drive type decides,
// and a test file read past the system cache counts as read from the medium.
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/storage_layers.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"

TEST(QueryStorageLayers, ALocalDriveIsReachedThroughItsFileSystem) {
  ScratchDir dir;
  const StorageLayers layers = QueryStorageLayers(dir.widePath().c_str());
  EXPECT_NE(layers.fileSystemType, "");
  EXPECT_FALSE(layers.servedFromUserSpace);
  EXPECT_EQ(layers.reach, MediumReach::kThroughFileSystem);
}

TEST(QueryStorageLayers, ADirectoryThatIsNotThereIsOutOfReach) {
  ScratchDir dir;
  for (const std::string& name : {std::string("missing"), std::string("1.kst")}) {
    SCOPED_TRACE(name);
    if (name == "1.kst") WritePatternFile(dir.File(name), 0, 1);  // a file is no directory
    const StorageLayers layers = QueryStorageLayers(dir.WideFile(name).c_str());
    EXPECT_EQ(layers.fileSystemType, "");
    EXPECT_EQ(layers.reach, MediumReach::kOutOfReach);
  }
}

TEST(FileOpen, OnlyUnbufferedReadsOfALocalDriveReadFromTheMedium) {
  ScratchDir dir;
  WritePatternFile(dir.File("1.kst"), 0, 1);
  const std::wstring name = dir.WideFile("1.kst");
  const struct {
    const char* name;
    bool cached;
    File::Mode mode;
    bool fromMedium;
  } cases[] = {
      {"read past the cache", false, File::Mode::kOpenExistingRead, true},
      // Nothing empties the system cache of a file read through it.
      {"read through the cache", true, File::Mode::kOpenExistingRead, false},
      {"written", false, File::Mode::kCreateNewReadWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File::ForceCachedIoForTesting(c.cached);
    File file;
    const std::wstring path =
        c.mode == File::Mode::kCreateNewReadWrite ? dir.WideFile("2.kst") : name;
    ASSERT_EQ(file.Open(path.c_str(), c.mode), 0u);
    EXPECT_EQ(file.ReadsFromMedium(), c.fromMedium);
  }
  File::ForceCachedIoForTesting(false);
}
