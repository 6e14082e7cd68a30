/*
 * Tests WritePass on a scratch target. Each test sets the session's size, runs the pass, then
 * checks the returned error text, the progress copied from the session and what the scratch
 * directory holds. The pass must create 1.kst as a new plain file. Any entry already under that
 * name must be refused with the file-exists error. A failed create is reported as a localised line
 * naming the full path, followed by the system's text and code.
 */
#include "engine/write_pass.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>

#include "engine/session.h"
#include "platform/file.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "tests/support/session_fixture.h"

namespace {

// One MByte, the unit of the session's size and of writtenMB.
constexpr uint64_t MB = 1048576;

class WritePassTest : public ScratchTargetTest {
 protected:
  // RunPass gives nullopt on success, else the error text the pass reported.
  std::optional<std::wstring> Write(uint64_t sizeMB) {
    TestSession.sizeMB = sizeMB;
    return RunPass(WritePass);
  }

  // The expected text of a failed create in language 0: the quoted name, then the system's message
  // and its numeric code on a second line, with each line ending in CRLF.
  std::wstring CreateError(const std::wstring& name, unsigned code) {
    return L"无法创建文件 '" + name + L"'\r\n(" + SystemText(code) + L" Code " +
           std::to_wstring(code) + L")\r\n";
  }
};

}  // namespace

TEST_F(WritePassTest, SizeZeroCreatesNoFile) {
  // With size zero the pass still counts as started, but it creates no file.
  EXPECT_EQ(Write(0), std::nullopt);
  const TestProgress p = CopyProgress();
  EXPECT_TRUE(p.writeStarted);
  EXPECT_FALSE(p.writing);
  EXPECT_EQ(p.writtenMB, 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(WritePassTest, WritesThePatternOfEachOffsetAndCountsEveryMByte) {
  EXPECT_EQ(Write(3), std::nullopt);
  const TestProgress p = CopyProgress();
  EXPECT_EQ(p.writtenMB, 3u);
  EXPECT_FALSE(p.writing);
  EXPECT_LE(p.writeStartTime, p.writeNowTime);
  EXPECT_EQ(FileSize(dir.File("1.kst")), 3 * MB);
  EXPECT_FALSE(std::filesystem::exists(dir.File("2.kst")));
  // Checks the first and last 512-byte sectors of the first MByte and the file's last sector. The
  // first word of each must hold the sector's own offset, and word 63 must equal PatternWordAt for
  // that offset.
  for (uint64_t sector : {uint64_t{0}, MB - 512, MB, 3 * MB - 512}) {
    EXPECT_EQ(ReadWord(dir.File("1.kst"), sector), sector);
    EXPECT_EQ(ReadWord(dir.File("1.kst"), sector + 63 * 8), PatternWordAt(sector, 63));
  }
}

TEST_F(WritePassTest, NeverOverwritesAnExistingTestFile) {
  // An empty file already in place must cause the exists error and stay at size zero.
  MakeSparseFile(dir.File("1.kst"), 0);
  EXPECT_EQ(Write(2), CreateError(dir.WideFile("1.kst"), kErrorFileExists));
  const TestProgress p = CopyProgress();
  EXPECT_TRUE(p.writeStarted);
  EXPECT_FALSE(p.writing);
  EXPECT_EQ(p.writtenMB, 0u);
  EXPECT_EQ(FileSize(dir.File("1.kst")), 0u);
}

TEST_F(WritePassTest, CreateErrorsNameTheFileInEitherLanguage) {
  // The directory "gone" is never created, so creating 1.kst in it fails with path-not-found. The
  // name is the full path the pass would have created.
  const std::wstring name = WideFromUtf8(PathIn(dir.File("gone"), "1.kst"));
  ResetSession(dir.WideFile("gone"));
  EXPECT_EQ(Write(1), CreateError(name, kErrorPathNotFound));

  // Language 1 gives the same message in traditional Chinese.
  Language = 1;
  EXPECT_EQ(Write(1), L"無法創建檔案 '" + name + L"'\r\n(" + SystemText(kErrorPathNotFound) +
                          L" Code " + std::to_wstring(kErrorPathNotFound) + L")\r\n");
}

TEST_F(WritePassTest, NeverFollowsOrOpensAnEntryThatIsNotAPlainNewFile) {
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
  } cases[] = {
      {"a directory",
       [](const ScratchDir& d) { std::filesystem::create_directory(d.File("1.kst")); }},
#ifndef _WIN32
      // Wine makes neither: its links are refused, and Windows has no pipes in directories.
      {"a symbolic link to a file",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("victim"), 0);
         std::filesystem::create_symlink(d.File("victim"), d.File("1.kst"));
       }},
      {"a dangling symbolic link",
       [](const ScratchDir& d) {
         std::filesystem::create_symlink(d.File("nowhere"), d.File("1.kst"));
       }},
      {"a pipe", [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.File("1.kst").c_str(), 0644), 0); }},
#endif
  };
  // Each case gets a fresh directory and session, so no case leaves an entry behind for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    c.make(d);
    ResetSession(d.widePath());
    // Every kind of entry must give the exists error, not an error from opening or following it.
    EXPECT_EQ(Write(2), CreateError(d.WideFile("1.kst"), kErrorFileExists));
    // A dangling link must not have been followed to create its target.
    EXPECT_FALSE(std::filesystem::exists(d.File("nowhere")));
    // A file reached through a link must still be empty.
    if (std::filesystem::exists(d.File("victim"))) {
      EXPECT_EQ(FileSize(d.File("victim")), 0u);
    }
  }
}
