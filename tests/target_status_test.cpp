/*
 * Tests how the target is judged and how the main dialog's status refresh reacts to what the
 * target directory holds, whether it can be reached, the language, a removable medium and the
 * length of the path. Each case makes a fresh ScratchDir, resets the session to it, replaces the
 * volume and removable-device queries with fixed answers, then calls RefreshTargetStatus on a
 * MemoryDialog or JudgeTarget directly. It then checks the texts, which controls are enabled and
 * the TargetStatus handed back. The fixture's TearDown resets the session, so hooks one test
 * installs never reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/session.h"
#include "platform/path.h"
#include "platform/removable_media.h"
#include "platform/text.h"
#include "platform/volume.h"
#include "resources/resource_ids.h"
#include "tests/support/memory_dialog.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/session_fixture.h"
#include "ui/target_status_display.h"

namespace {

// Bytes in one MByte, 2 to the 20th.
constexpr uint64_t MB = 1048576;

// One row of the table-driven status test: the directory's contents, the target choice and
// language in, the expected state and texts out.
struct StatusCase {
  const char* name;
  std::function<void(const ScratchDir&)> make;  // what the target directory holds
  bool chosen;                                  // a target is chosen
  bool accessible;
  int language;
  TargetState state;
  const wchar_t* allSpace;  // the caption afterwards
  const wchar_t* fileStatus;
};

// The answer holds for any path: 7629 MB free of 15258 MB, the free figure that captions and
// status.freeMB then show.
void StandInVolumeWith7629MBFree() {
  SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace* space) {
    *space = {7629 * MB, 15258 * MB};
    return true;
  });
}

// Two files of whole MByte numbered from 1 with no gap, 1024 + 5 = 1029 MByte in all, the figure
// the complete-set cases expect.
void OneGibibyteAndFiveMebibytes(const ScratchDir& d) {
  MakeSparseFile(d.File("1.kst"), 1024 * MB);
  MakeSparseFile(d.File("2.kst"), 5 * MB);
}

// Makes a directory inside `path` whose own path has `length` bytes of UTF-8 (on Windows,
// UTF-16 characters): each further component holds `unit` as often as a name's 255 allow, and
// 'd' makes up the rest. Returns its path.
std::string MakeDirectoryOfLength(std::string path, size_t length, const std::string& unit) {
  // Counts what the system's limit counts: UTF-16 units where wide text is UTF-16, bytes of UTF-8
  // elsewhere.
  const auto size = [](const std::string& text) {
    return kWideTextIsUtf16 ? WideFromUtf8(text).size() : text.size();
  };
  constexpr size_t kNameLength = 255;
  while (size(path) < length) {
    // Room for the next name after its separator, at most 255. From a path of 10 toward 300:
    // min(255, 289) = 255 gives 266, then min(255, 33) = 33 gives exactly 300.
    size_t room = std::min(kNameLength, length - size(path) - 1);
    // A leftover of one would leave room for only the separator; one unit shorter leaves two, a
    // separator and a one-character name. With 256 still to go, room 255 would leave 1, so 254 is
    // taken.
    if (length - size(path) - 1 - room == 1) --room;  // a lone separator would be left
    std::string component;
    while (size(component + unit) <= room) component += unit;
    component.append(room - size(component), 'd');
    path = PathIn(path, component);
    EXPECT_TRUE(std::filesystem::create_directory(FsPath(path))) << path;
  }
  return path;
}

class TargetStatusTest : public testing::Test {
 protected:
  void TearDown() override { ResetSession(); }
};

}  // namespace

TEST_F(TargetStatusTest, DecidesTheTextsAndWhichTestMayStart) {
  // The stray file has a name that is no number; the other file is one byte over a whole MByte.
  // Both cases expect kStrayTestFiles.
  auto nothing = [](const ScratchDir&) {};
  auto strayFile = [](const ScratchDir& d) { MakeSparseFile(d.File("x.kst"), 0); };
  auto notWholeMByte = [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), MB + 1); };
  const StatusCase cases[] = {
      {"no target", nothing, false, true, 0, TargetState::kNoTarget, L"所有可用的空间", L""},
      {"no target, Language 1", nothing, false, true, 1, TargetState::kNoTarget, L"所有可用的空间",
       L""},
      {"inaccessible", nothing, true, false, 0, TargetState::kInaccessible, L"所有可用的空间",
       L"访问路径时出错"},
      {"inaccessible, Language 1", nothing, true, false, 1, TargetState::kInaccessible,
       L"所有可用的空間", L"訪問路徑時出錯"},
      {"empty directory", nothing, true, true, 0, TargetState::kNoTestFiles,
       L"所有可用的空间 (7629 MByte)", L"此路径没有测试用文件存在"},
      {"empty directory, Language 1", nothing, true, true, 1, TargetState::kNoTestFiles,
       L"所有可用的空間 (7629 MByte)", L"此路徑沒有測試用檔案存在"},
      {"x.kst only", strayFile, true, true, 0, TargetState::kStrayTestFiles,
       L"所有可用的空间 (7629 MByte)", L"请删除 *.kst 文件"},
      {"1.kst not whole MByte, Language 1", notWholeMByte, true, true, 1,
       TargetState::kStrayTestFiles, L"所有可用的空間 (7629 MByte)", L"請删除 *.kst 檔案"},
      {"a complete set", OneGibibyteAndFiveMebibytes, true, true, 0, TargetState::kTestFilesPresent,
       L"所有可用的空间 (7629 MByte)", L"存在测试用文件: 1029 MByte"},
      {"a complete set, Language 1", OneGibibyteAndFiveMebibytes, true, true, 1,
       TargetState::kTestFilesPresent, L"所有可用的空間 (7629 MByte)",
       L"存在測試用檔案: 1029 MByte."},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    // For the unreachable case the target is a name that is never made inside the directory.
    const std::wstring target = c.accessible ? dir.widePath() : dir.WideFile("removed");
    ResetSession(c.chosen ? target : L"");
    // A target that cannot be reached keeps the system's own volume query, which ResetSession
    // restored, asked about a path that does not exist.
    if (c.accessible) StandInVolumeWith7629MBFree();
    Language = c.language;
    MemoryDialog dialog;
    // The main dialog as it opens: the template's caption, the user's size choice.
    dialog.controls[IDC_ALL_SPACE].text = L"所有可用的空间";
    dialog.controls[IDC_ONLY_SIZE].checked = true;
    dialog.controls[IDC_SIZE_MB].text = L"123";

    const TargetStatus status = RefreshTargetStatus(dialog);

    const std::wstring noTarget = c.language == 1 ? L"(未選擇)" : L"(未选择)";
    EXPECT_EQ(dialog.controls[IDC_PATH_LABEL].text, c.chosen ? target : noTarget);
    EXPECT_EQ(dialog.controls[IDC_ALL_SPACE].text, c.allSpace);
    EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, c.fileStatus);
    // Over a complete set, writing asks whether to continue it.
    const bool write =
        c.state == TargetState::kNoTestFiles || c.state == TargetState::kTestFilesPresent;
    for (int id : {IDC_WRITE_VERIFY, IDC_ALL_SPACE, IDC_ONLY_SIZE, IDC_SIZE_MB, IDC_MBYTE_LABEL}) {
      EXPECT_EQ(dialog.controls[id].enabled, write) << "control " << id;
    }
    EXPECT_EQ(dialog.controls[IDC_VERIFY].enabled, c.state == TargetState::kTestFilesPresent);
    EXPECT_EQ(dialog.controls[IDC_REFRESH].enabled, c.state != TargetState::kNoTarget);
    // What it hands back is what it shows, with the figures it was judged by.
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.WriteOffered(), write);
    EXPECT_EQ(status.VerifyOffered(), c.state == TargetState::kTestFilesPresent);
    EXPECT_EQ(status.fileStatus, c.fileStatus);
    // A free figure exists only for a chosen target that answers; every other case reports
    // SPACE_UNKNOWN.
    EXPECT_EQ(status.freeMB, c.chosen && c.accessible ? 7629u : SPACE_UNKNOWN);
    EXPECT_EQ(status.testFilesMB, c.state == TargetState::kTestFilesPresent ? 1029u : 0u);
    // The choices stay as the user left them; the other controls are never touched.
    EXPECT_TRUE(dialog.controls[IDC_ONLY_SIZE].checked);
    EXPECT_FALSE(dialog.controls[IDC_ALL_SPACE].checked);
    EXPECT_EQ(dialog.controls[IDC_SIZE_MB].text, L"123");
    // A count of zero means no entry was ever made for these controls in the dialog.
    for (int id : {IDC_SELECT_PATH, IDC_ENDLESS, IDC_LANGUAGE_0, IDC_LANGUAGE_1, IDC_PATH_GROUP,
                   IDC_SIZE_GROUP}) {
      EXPECT_EQ(dialog.controls.count(id), 0u) << "control " << id;
    }
  }
}

TEST_F(TargetStatusTest, AFileOrTestFilesWithAGapOfferNoTest) {
  auto set = [](const ScratchDir& d) {
    MakeSparseFile(d.File("1.kst"), 1024 * MB);
    MakeSparseFile(d.File("2.kst"), 5 * MB);
  };
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    const char* target;  // in the scratch directory; empty: the directory itself
    int language;
    TargetState state;
    const wchar_t* fileStatus;
  } cases[] = {
      {"a plain file", [](const ScratchDir& d) { MakeSparseFile(d.File("data"), MB); }, "data", 0,
       TargetState::kNotDirectory, L"所选的路径不是目录"},
      {"a plain file, Language 1", [](const ScratchDir& d) { MakeSparseFile(d.File("data"), MB); },
       "data", 1, TargetState::kNotDirectory, L"所選的路徑不是目錄"},
      {"1.kst and 3.kst",
       [](const ScratchDir& d) {
         MakeSparseFile(d.File("1.kst"), MB);
         MakeSparseFile(d.File("3.kst"), MB);
       },
       "", 0, TargetState::kTestFilesWithGap, L"缺少 2.kst, 请删除 *.kst 文件"},
      {"a set and 7.KST, Language 1",
       [&](const ScratchDir& d) {
         set(d);
         // The upper-case extension still counts as a test file, so with 1.kst and 2.kst present
         // the gap reported is the missing 3.kst.
         MakeSparseFile(d.File("7.KST"), 0);
       },
       "", 1, TargetState::kTestFilesWithGap, L"缺少 3.kst, 請删除 *.kst 檔案"},
      // Names that no run would give a test file are no gap.
      {"a set beside other names",
       [&](const ScratchDir& d) {
         set(d);
         // A name that is no number, one with a leading zero, another extension, no dot, an empty
         // stem: none counts as a test file.
         for (const char* name : {"x.kst", "04.kst", "5.kst.bak", "6kst", ".kst"}) {
           MakeSparseFile(d.File(name), 0);
         }
       },
       "", 0, TargetState::kTestFilesPresent, L"存在测试用文件: 1029 MByte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    // An empty target name stands for the scratch directory itself.
    ResetSession(*c.target == '\0' ? dir.widePath() : dir.WideFile(c.target));
    Language = c.language;
    const TargetStatus status = JudgeTarget();
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.fileStatus, c.fileStatus);
    // A gap offers neither test, not even writing, unlike an empty directory.
    EXPECT_EQ(status.WriteOffered(), c.state == TargetState::kTestFilesPresent);
    EXPECT_EQ(status.VerifyOffered(), c.state == TargetState::kTestFilesPresent);
  }
}

// The probe takes the whole device, whatever the folder holds; but only one it can reach.
TEST_F(TargetStatusTest, OffersTheQuickProbeWhereTheTargetLiesOnARemovableMedium) {
  const struct {
    const char* name;
    bool chosen, accessible, strayFiles;
    const char* device;  // what the system answers for the target
    bool offered;
  } cases[] = {
      {"a stick", true, true, false, "/dev/sdz", true},
      {"a stick with stray test files", true, true, true, "/dev/sdz", true},
      {"a fixed disk", true, true, false, "", false},
      {"a stick that does not answer", true, false, false, "/dev/sdz", false},
      {"no target", false, true, false, "/dev/sdz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.strayFiles) MakeSparseFile(dir.File("x.kst"), 0);
    ResetSession(c.chosen ? dir.widePath() : L"");
    if (c.accessible) {
      StandInVolumeWith7629MBFree();
    } else {
      // A volume query that fails makes the target count as unreachable, so no probe is offered
      // even on a removable device.
      SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace*) { return false; });
    }
    std::wstring asked;
    // Records which directory the device query was asked about and answers the case's device; an
    // empty answer stands for a fixed disk.
    SetRemovableDeviceQueryForTesting([&](const wchar_t* directory) {
      asked = directory;
      return std::string(c.device);
    });
    MemoryDialog dialog;
    const TargetStatus status = RefreshTargetStatus(dialog);
    EXPECT_EQ(status.ProbeOffered(), c.offered);
    EXPECT_EQ(status.probeDevice, c.offered ? c.device : "");
    EXPECT_EQ(dialog.controls[IDC_QUICK_PROBE].enabled, c.offered);
    if (c.offered) {
      // The device is asked about the target directory itself.
      EXPECT_EQ(asked, dir.widePath());
    }
  }
}

// One dialog is refreshed three times without a new reset: the status follows what the directory
// holds and whether the medium answers at that moment.
TEST_F(TargetStatusTest, FollowsTheDirectoryAtEveryCall) {
  ScratchDir dir;
  ResetSession(dir.widePath());
  StandInVolumeWith7629MBFree();
  MemoryDialog dialog;
  RefreshTargetStatus(dialog);
  EXPECT_TRUE(dialog.controls[IDC_WRITE_VERIFY].enabled);
  OneGibibyteAndFiveMebibytes(dir);
  RefreshTargetStatus(dialog);
  EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, L"存在测试用文件: 1029 MByte");
  EXPECT_TRUE(dialog.controls[IDC_WRITE_VERIFY].enabled);  // it asks to continue them
  EXPECT_TRUE(dialog.controls[IDC_VERIFY].enabled);
  // The medium goes away: only a refresh stays possible.
  SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace*) { return false; });
  RefreshTargetStatus(dialog);
  EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, L"访问路径时出错");
  // Without a free figure the caption goes back to the bare template text.
  EXPECT_EQ(dialog.controls[IDC_ALL_SPACE].text, L"所有可用的空间");
  EXPECT_FALSE(dialog.controls[IDC_VERIFY].enabled);
  EXPECT_TRUE(dialog.controls[IDC_REFRESH].enabled);
}

// A target is refused only where the name of its largest test file, "/18446744073709551615.kst"
// and the terminator (26 of the limit) behind it, would pass the system's limits: on Linux 4096
// bytes, whatever the characters; on Windows 260 UTF-16 characters. The longest target that is
// offered holds a run, and its messages quote the names whole.
TEST_F(TargetStatusTest, ATargetIsRefusedOnlyWhereItsTestFileNamesWouldPassTheSystemsLimits) {
#ifdef _WIN32
  // 26 = 1 separator + 20 digits of the largest 64-bit number + 4 for ".kst" + 1 terminator.
  const size_t longest = kPathChars - 26;
  const char* const units[] = {"d"};
#else
  const size_t longest = kPathBytes - 26;
  // Units of 1, 3 and 4 bytes of UTF-8, so the limit is shown to count bytes and not characters.
  const char* const units[] = {"d", "盘", "\U0001F4BE"};
#endif
  for (const char* unit : units) {
    // Both sides of the boundary: the longest target offered and one unit more, which is refused.
    for (size_t length : {longest, longest + 1}) {
      SCOPED_TRACE(std::string(unit) + " " + std::to_string(length));
      ScratchDir dir;
      const std::string target = MakeDirectoryOfLength(dir.path(), length, unit);
      ResetSession(WideFromUtf8(target));
      MemoryDialog dialog;
      const TargetStatus status = RefreshTargetStatus(dialog);
      if (length > longest) {
        EXPECT_EQ(status.state, TargetState::kPathTooLong);
        EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, L"路径太长, 请选择较短的路径");
        EXPECT_FALSE(dialog.controls[IDC_WRITE_VERIFY].enabled);
        EXPECT_FALSE(dialog.controls[IDC_VERIFY].enabled);
        EXPECT_TRUE(dialog.controls[IDC_REFRESH].enabled);
        continue;
      }
      EXPECT_EQ(status.state, TargetState::kNoTestFiles);
      EXPECT_TRUE(dialog.controls[IDC_WRITE_VERIFY].enabled);
      // A real 1 MByte run at the longest offered target shows that its test-file names fit.
      const RunOutcome written = RunWithWorker({.sizeMB = 1});
      EXPECT_EQ(written.exitCode, 0u) << written.errorText.value_or(L"");
      const std::string first = PathIn(target, "1.kst");
      ASSERT_EQ(FileSize(first), MB);
      // A file that is no whole number of MByte: the error names it, whole.
      std::filesystem::resize_file(FsPath(first), MB + 512);
      // A verify-only run over 2 MByte stops at the first file, now half a kilobyte past a whole
      // MByte, with a size error.
      const RunOutcome verified = RunWithWorker({.doWrite = false, .sizeMB = 2});
      ASSERT_TRUE(verified.error);
      EXPECT_EQ(verified.error->kind, RunErrorKind::kSize);
      // The error quotes the full path of 1.kst between single quotes, however long it is.
      EXPECT_NE(verified.errorText.value_or(L"").find(L"'" + WideFromUtf8(first) + L"'"),
                std::wstring::npos)
          << verified.errorText.value_or(L"");
    }
  }
}

TEST_F(TargetStatusTest, BlanksNonAsciiAndCharactersOutsideTheBasicPlaneInThePathAreTheirOwn) {
  ScratchDir dir;
  // A name with spaces, CJK characters and two characters outside the basic plane, each a
  // surrogate pair on Windows.
  const std::string target = dir.File("U盘 测试 \U0001F4BE\U00020000");
  std::filesystem::create_directory(FsPath(target));
  MakeSparseFile(PathIn(target, "1.kst"), 3 * MB);
  ResetSession(WideFromUtf8(target));
  StandInVolumeWith7629MBFree();
  MemoryDialog dialog;
  RefreshTargetStatus(dialog);
  // The path label shows the name unchanged, and the 3 MByte file in it is counted.
  EXPECT_EQ(dialog.controls[IDC_PATH_LABEL].text, WideFromUtf8(target));
  EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, L"存在测试用文件: 3 MByte");
}
