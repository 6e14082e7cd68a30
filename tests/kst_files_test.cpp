/*
 * Tests how test file names are composed under a target, which paths the system's limits let fit,
 * and how the numbered .kst files in a target are measured and found. Each case points the session
 * at a target with ResetSession, then calls ComposeTestFileName, PathFits, TestFileNamesFit,
 * MeasureTestFiles or FindTestFiles, which read that target; ComposeTestFileName and FindTestFiles
 * leave their name in TestSession.fileName. Directory cases run in a ScratchDir of their own,
 * filled with MakeSparseFile. Tests that change the target end with ResetSession() so that later
 * tests start from the default session.
 */
#include "target/kst_files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>

#include "engine/kst_file_name.h"
#include "engine/session.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tests/support/file_holder.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "tests/support/session_fixture.h"

namespace {

// Byte counts of a MiB and a GiB; MeasureTestFiles answers in MByte, so files of GB and 5 * MB
// measure 1029.
constexpr uint64_t MB = 1048576;
constexpr uint64_t GB = 1073741824;

using TestFiles = ScratchTargetTest;

#ifndef _WIN32
// `unit` `count` times over.
std::wstring Times(size_t count, const std::wstring& unit) {
  std::wstring text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// A path of `bytes` bytes: components of the most bytes a name may have, and a last one that
// makes up the rest.
std::wstring PathOfBytes(size_t bytes) {
  std::wstring path;
  while (bytes - path.size() > 1 + kNameBytes) path += L"/" + std::wstring(kNameBytes, L'd');
  return path + L"/" + std::wstring(bytes - path.size() - 1, L'd');
}
#endif

}  // namespace

TEST(TestFileName, AddsASeparatorOnlyWhereThePathHasNone) {
  // The POSIX rows show that a trailing backslash is kept as part of the name and still gets a
  // slash after it, and the last row shows the largest uint64 number written out in full.
  const struct {
    const wchar_t* target;
    uint64_t number;
    const wchar_t* name;
  } cases[] = {
#ifdef _WIN32
      {L"E:\\", 1, L"E:\\1.kst"},
      {L"E:\\data", 1, L"E:\\data\\1.kst"},
      {L"E:\\data\\", 2, L"E:\\data\\2.kst"},
      {L"\\\\server\\share\\U盘 测试", 3, L"\\\\server\\share\\U盘 测试\\3.kst"},
      {L"E:\\\U0001F4BE\U00020000", 4, L"E:\\\U0001F4BE\U00020000\\4.kst"},
      {L"E:\\m", 18446744073709551615ull, L"E:\\m\\18446744073709551615.kst"},
#else
      {L"/", 1, L"/1.kst"},
      {L"/media/usb", 1, L"/media/usb/1.kst"},
      {L"/media/usb", 2, L"/media/usb/2.kst"},
      {L"/media/usb/", 2, L"/media/usb/2.kst"},
      {L"/media/U盘 测试", 3, L"/media/U盘 测试/3.kst"},
      {L"/media/\U0001F4BE\U00020000", 4, L"/media/\U0001F4BE\U00020000/4.kst"},
      {L"/media/usb\\", 1, L"/media/usb\\/1.kst"},  // a backslash is an ordinary character here
      {L"/m", 18446744073709551615ull, L"/m/18446744073709551615.kst"},
#endif
  };
  for (const auto& c : cases) {
    ResetSession(c.target);
    // The target is short, so the name fits and composing succeeds; the name lands in
    // TestSession.fileName.
    EXPECT_TRUE(ComposeTestFileName(c.number));
    EXPECT_EQ(std::wstring(TestSession.fileName), c.name);
  }
  ResetSession();
}

// A name fits where the system takes it, whatever its characters: on Linux its UTF-8 has fewer
// than 4096 bytes and its own name no more than 255, on Windows it has fewer than 260 UTF-16
// characters. The directories before the name are their file system's to judge.
TEST(TestFileName, TheSystemsLimitsDecideWhichNamesFit) {
  // Worked sizes: "E:\\" is 3 characters, so 256 more make 259. A surrogate pair counts as 2, so 3
  // + 2 + 254 = 259. 盘 takes 3 UTF-8 bytes (85 × 3 = 255) and the emoji takes 4 (63 × 4 + 3 =
  // 255). 15 × 256 + 1 + 254 = 4095, and 16 × 253 + 1 + 46 = 4095. The 999-byte directories (4 ×
  // 1000 + 1 + 94 = 4095) fit because only the last component is held to the name limit.
  const struct {
    const char* name;
    std::wstring path;
    bool fits;
  } cases[] = {
#ifdef _WIN32
      {"259 characters", L"E:\\" + std::wstring(256, L'd'), true},
      {"260 characters", L"E:\\" + std::wstring(257, L'd'), false},
      {"259 characters, a pair of surrogates among them",
       L"E:\\\U0001F4BE" + std::wstring(254, L'd'), true},
      {"260 characters, a pair of surrogates among them",
       L"E:\\\U0001F4BE" + std::wstring(255, L'd'), false},
#else
      {"a name of 255 bytes", L"/m/" + std::wstring(255, L'd'), true},
      {"a name of 256 bytes", L"/m/" + std::wstring(256, L'd'), false},
      {"a name of 255 bytes in 85 characters", L"/m/" + Times(85, L"盘"), true},
      {"a name of 258 bytes in 86 characters", L"/m/" + Times(86, L"盘"), false},
      {"a name of 255 bytes, four to a character", L"/" + Times(63, L"\U0001F4BE") + L"abc", true},
      {"a name of 256 bytes, four to a character", L"/" + Times(64, L"\U0001F4BE"), false},
      {"a name of 255 bytes that are not UTF-8", L"/" + std::wstring(255, L'\xDCFF'), true},
      {"a name of 256 bytes that are not UTF-8", std::wstring(256, L'\xDCFF'), false},
      // FAT and exFAT hold names of 255 UTF-16 characters: here 258 bytes.
      {"in a directory of 86 characters of three bytes", L"/m/" + Times(86, L"盘") + L"/1.kst",
       true},
      {"4095 bytes", Times(15, L"/" + std::wstring(255, L'd')) + L"/" + std::wstring(254, L'd'),
       true},
      {"4096 bytes", Times(16, L"/" + std::wstring(255, L'd')), false},
      // 1360 characters that take 4048 bytes, and 47 or 48 more.
      {"4095 bytes, most in three to a character",
       Times(16, L"/" + Times(84, L"盘")) + L"/" + std::wstring(46, L'd'), true},
      {"4096 bytes, most in three to a character",
       Times(16, L"/" + Times(84, L"盘")) + L"/" + std::wstring(47, L'd'), false},
      {"4095 bytes in directories of 999 bytes",
       Times(4, L"/" + std::wstring(999, L'd')) + L"/" + std::wstring(94, L'd'), true},
      {"separators doubled", L"//m//" + std::wstring(255, L'd'), true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathFits(c.path.c_str()), c.fits);
  }
}

// The largest test file's name decides for them all; each name is judged again when it is
// composed.
TEST(TestFileName, ANameThatDoesNotFitIsRefused) {
  // "/18446744073709551615.kst" and the terminator: 26 of the limit.
#ifdef _WIN32
  const std::wstring longest = L"E:\\" + std::wstring(kPathChars - 26 - 3, L'd');
#else
  // Leaves exactly 26 bytes: 25 for "/18446744073709551615.kst" plus the terminator. The Windows
  // case takes off the 3 characters of "E:\\" as well.
  const std::wstring longest = PathOfBytes(kPathBytes - 26);
  // Every character is an ASCII 'd' or '/', so the UTF-8 form is as long as the wide string; this
  // checks that PathOfBytes hit the length.
  ASSERT_EQ(Utf8FromWide(longest.c_str()).size(), kPathBytes - 26);
#endif
  ResetSession(longest);
  // At exactly the limit the largest possible name still fits, so the whole set is judged to fit.
  EXPECT_TRUE(TestFileNamesFit());
  EXPECT_TRUE(ComposeTestFileName(18446744073709551615ull));
  EXPECT_EQ(std::wstring(TestSession.fileName),
            longest + kPathSeparatorText + L"18446744073709551615.kst");

  ResetSession(longest + L"d");
  // One byte more and the largest name would overflow, so TestFileNamesFit refuses.
  // ComposeTestFileName still accepts a short number such as 9, because it judges each name on its
  // own.
  EXPECT_FALSE(TestFileNamesFit());
  EXPECT_TRUE(ComposeTestFileName(9));
  EXPECT_FALSE(ComposeTestFileName(18446744073709551615ull));
#ifndef _WIN32
  // A directory's own name is its file system's to judge: a folder of 86 Chinese characters on
  // a FAT or exFAT medium takes 258 bytes.
  ResetSession(L"/media/usb/" + Times(86, L"盘"));
  // The folder name is 258 bytes, more than a single name may have, yet it passes, because only
  // the whole path's bytes are counted here.
  EXPECT_TRUE(TestFileNamesFit());
#endif
  ResetSession();
}

TEST_F(TestFiles, MeasuresCompleteSetsAndFindsStrayFiles) {
  // The cases show the rules. Counting starts at 1.kst and stops at the first missing number. A
  // file that is not 1 GiB before the last one, or a size that is not whole MByte, gives
  // TEST_FILES_MISSIZED. An entry named 1.kst that is a directory, link or pipe measures 0.
  // FindTestFiles answers true for any entry ending in .kst, capitals included.
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    uint64_t measuredMB;
    bool found;
  } cases[] = {
      {"empty directory", [](const ScratchDir&) {}, 0, false},
      {"1 GiB and 5 MiB",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst"), GB);
         MakeSparseFile(d.File("2.kst"), 5 * MB);
       },
       1029, true},
      {"a short file followed by another",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst"), 5 * MB);
         MakeSparseFile(d.File("2.kst"), MB);
       },
       TEST_FILES_MISSIZED, true},
      {"one file larger than 1 GiB",
       [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), 2 * GB); }, 2048, true},
      {"not a whole number of MByte",
       [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), GB + 1); }, TEST_FILES_MISSIZED,
       true},
      {"an empty file alone", [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), 0); }, 0,
       true},
      {"an empty file followed by another",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst"), 0);
         MakeSparseFile(d.File("2.kst"), MB);
       },
       TEST_FILES_MISSIZED, true},
      {"2.kst without 1.kst", [](const ScratchDir& d) { MakeSparseFile(d.File("2.kst"), MB); }, 0,
       true},
      {"another name", [](const ScratchDir& d) { MakeSparseFile(d.File("notes.kst"), 0); }, 0,
       true},
      {"capital letters", [](const ScratchDir& d) { MakeSparseFile(d.File("X.KST"), 0); }, 0, true},
      {"other extensions only",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst.bak"), 0);
         MakeSparseFile(d.File("kst"), 0);
       },
       0, false},
      {"a gap after 1.kst",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst"), GB);
         MakeSparseFile(d.File("3.kst"), MB);
       },
       1024, true},
      {"a directory named 1.kst",
       [](const ScratchDir& d) { std::filesystem::create_directory(d.File("1.kst")); }, 0, true},
#ifndef _WIN32
      // Wine makes neither: its links are refused, and Windows has no pipes in directories.
      {"a symbolic link named 1.kst",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("data"), MB);
         std::filesystem::create_symlink(d.File("data"), d.File("1.kst"));
       },
       0, true},
      {"a pipe named 1.kst",
       [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.File("1.kst").c_str(), 0644), 0); }, 0, true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh directory, so files made by one case never reach the next.
    ScratchDir caseDir;
    ResetSession(caseDir.widePath());
    c.make(caseDir);
    EXPECT_EQ(MeasureTestFiles(), c.measuredMB);
    EXPECT_EQ(FindTestFiles(), c.found);
  }
}

TEST_F(TestFiles, TargetWithATrailingSeparatorFindsTheSameFiles) {
  MakeSparseFile(dir.File("1.kst"), 3 * MB);
  ResetSession(dir.widePath() + kPathSeparatorText);
  EXPECT_EQ(MeasureTestFiles(), 3u);
  EXPECT_TRUE(FindTestFiles());
  // The search pattern is built with a single separator even though the target already ends in
  // one.
  EXPECT_EQ(std::wstring(TestSession.fileName), dir.WideFile("*.kst"));
}

TEST_F(TestFiles, AFileHeldByAnotherProcessEndsTheWalk) {
  MakeSparseFile(dir.File("1.kst"), 3 * MB);
  OtherProcessHoldingFile holder(dir.File("1.kst"));
  // The held file cannot be measured, so the count ends at 0, yet the file is still found.
  EXPECT_EQ(MeasureTestFiles(), 0u);
  EXPECT_TRUE(FindTestFiles());
}

TEST_F(TestFiles, AnUnreadableTargetHoldsNothing) {
  // The target directory does not exist, so nothing is measured or found.
  ResetSession(dir.WideFile("missing"));
  EXPECT_EQ(MeasureTestFiles(), 0u);
  EXPECT_FALSE(FindTestFiles());
}
