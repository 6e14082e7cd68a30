#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/session.h"
#include "platform/file.h"
#include "platform/volume.h"
#include "resources/resource_ids.h"
#include "target/kst_files.h"
#include "tests/support/memory_dialog.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "ui/start_buttons.h"

namespace {

constexpr uint64_t MB = 1048576;

struct Message {
  std::wstring text;
  MessageKind kind;
  bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m) {
  return out << (m.kind == MessageKind::kRefusal ? "refusal " : "note ")
             << testing::PrintToString(m.text);
}

// What the progress dialog would find when it opens.
struct StartedRun {
  uint64_t sizeMB;
  bool doWrite, doVerify, endless;
  std::wstring warning;
  uint64_t continueFromMB;
  bool testFilesEndEarly;
};

class RecordingHost : public StartTestHost {
 public:
  void ShowMessage(const wchar_t* text, MessageKind kind) override {
    messages.push_back({text, kind});
  }
  bool Ask(const wchar_t* question) override {
    questions.push_back(question);
    return answer;
  }
  void RunProgressDialog() override {
    const FixedText<kWarningChars> warning = CopyWarningText();
    runs.push_back({TestSession.sizeMB, TestSession.doWrite, TestSession.doVerify,
                    TestSession.endless, warning.Get() ? warning.Get() : L"",
                    TestSession.continueFromMB, TestSession.testFilesEndEarly});
  }
  std::vector<Message> messages;
  std::vector<std::wstring> questions;
  bool answer = false;  // to every question
  std::vector<StartedRun> runs;
};

const Message kFilesPresent = {L"由于此路径存在测试用文件，无法写入", MessageKind::kRefusal};
const Message kFilesDamaged = {L"无法进行测试，因为一个或多个测试用文件的大小不正确",
                               MessageKind::kRefusal};
const Message kSizeZero = {L"数据量不能为0!", MessageKind::kRefusal};
const Message kNotEnoughSpace = {L"可用空间不足!", MessageKind::kRefusal};

Message Note(uint64_t requestedMB, uint64_t totalMB) {
  return {L"注意: 只测试 " + std::to_wstring(requestedMB) + L" MByte,而总容量为 " +
              std::to_wstring(totalMB) +
              L" MByte,所以此测试将无法找到所有错误.为了得到最佳结果,请在测试前格式化媒介."
              L"(NTFS卷上保留了少量容量,因此看到此信息是正常的)",
          MessageKind::kNote};
}

// The note before a run on a file system whose reads memory may answer.
Message ReadsNote(const wchar_t* type, bool write) {
  return {std::wstring(L"注意: 在此文件系统 (") + type +
              L") 上, 读取的数据可能来自系统的内存而不是媒介, 本程序无法排除这一点." +
              (write ? L"所以写入期间不会抽查媒介是否丢失了数据."
                       L"为了得到可靠的结果, 请在写入后拔出并重新插入媒介, 然后只进行测试, "
                     : L"只有在写入测试用文件后拔出并重新插入过媒介, 测试结果才可靠, ") +
              L"或以有权读取该设备的用户运行本程序.",
          MessageKind::kNote};
}

class StartTestTest : public ScratchTargetTest {
 protected:
  void SetUp() override {
    ScratchTargetTest::SetUp();
    StandInVolume(5000, 7629);
    dialog.controls[IDC_ALL_SPACE].checked = true;
  }

  static void StandInVolume(uint64_t freeMB, uint64_t totalMB) {
    SetVolumeSpaceQueryForTesting([=](const wchar_t*, VolumeSpace* space) {
      *space = {freeMB * MB, totalMB * MB};
      return true;
    });
  }

  void TypeSize(const wchar_t* text) {
    dialog.controls[IDC_ALL_SPACE].checked = false;
    dialog.controls[IDC_ONLY_SIZE].checked = true;
    dialog.controls[IDC_SIZE_MB].text = text;
  }

  // Makes `d` the target with what `make` puts there, on the usual volume, and judges it as
  // kestrum-cli does before it decides a start.
  static TargetStatus JudgeNewTarget(const ScratchDir& d,
                                     const std::function<void(const ScratchDir&)>& make) {
    ResetSession(d.widePath());
    StandInVolume(5000, 7629);
    make(d);
    return JudgeTarget();
  }

  // A refused start leaves the run's parameters as they were.
  void ExpectRefusedWith(const Message& message, bool refreshed) {
    EXPECT_EQ(host.messages, std::vector<Message>{message});
    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(TestSession.sizeMB, 77u);
    EXPECT_FALSE(TestSession.doWrite || TestSession.doVerify || TestSession.endless);
    EXPECT_EQ(dialog.controls.count(IDC_FILE_STATUS), refreshed ? 1u : 0u);
  }

  MemoryDialog dialog;
  RecordingHost host;
};

}  // namespace

TEST_F(StartTestTest, RefusesWhatTheDirectoryHolds) {
  const struct {
    const char* name;
    const char* file;
    uint64_t bytes;
    bool write;
    Message message;
  } cases[] = {
      {"writing over a complete set", "1.kst", MB, true, kFilesPresent},
      {"writing over a damaged set", "1.kst", MB + 1, true, kFilesPresent},
      {"verifying a damaged set", "1.kst", MB + 1, false, kFilesDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    ResetSession(d.widePath());
    StandInVolume(5000, 7629);
    TestSession.sizeMB = 77;
    MakeSparseFile(d.File(c.file), c.bytes);
    dialog = MemoryDialog();
    host = RecordingHost();
    StartTest(dialog, host, c.write);
    ExpectRefusedWith(c.message, true);
  }
}

// A test file that is there but cannot be opened (a link to itself; on Windows held open, and
// test files are opened without sharing) ends the set early: a run would check only the files
// before it, or write over it. Refused, whatever the status line said when the button was enabled.
TEST_F(StartTestTest, RefusesATestFileThatCannotBeOpened) {
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "write" : "verify");
    ScratchDir d;
    ResetSession(d.widePath());
    StandInVolume(5000, 7629);
    TestSession.sizeMB = 77;
    MakeSparseFile(d.File("1.kst"), 1024 * MB);
#ifdef _WIN32
    MakeSparseFile(d.File("2.kst"), MB);
    File held;
    ASSERT_EQ(held.Open(d.WideFile("2.kst").c_str(), File::Mode::kOpenExistingRead), 0u);
#else
    std::filesystem::create_symlink("2.kst", d.File("2.kst"));
#endif
    dialog = MemoryDialog();
    host = RecordingHost();
    StartTest(dialog, host, write);
    ExpectRefusedWith({L"访问路径时出错", MessageKind::kRefusal}, true);
  }
}

TEST_F(StartTestTest, RefusesASizeOfZeroOrNone) {
  for (const wchar_t* typed : {L"0", L"", L"00"}) {
    TestSession.sizeMB = 77;
    host = RecordingHost();
    TypeSize(typed);
    StartTest(dialog, host, true);
    ExpectRefusedWith(kSizeZero, false);
  }
  // All the free space of a full medium is no test at all either.
  dialog = MemoryDialog();
  dialog.controls[IDC_ALL_SPACE].checked = true;
  host = RecordingHost();
  StandInVolume(0, 7629);
  StartTest(dialog, host, true);
  ExpectRefusedWith(kSizeZero, false);
}

TEST_F(StartTestTest, RefusesMoreThanTheFreeSpaceAndOffersTheFreeSpace) {
  TestSession.sizeMB = 77;
  TypeSize(L"5001");
  StartTest(dialog, host, true);
  ExpectRefusedWith(kNotEnoughSpace, false);
  EXPECT_EQ(dialog.controls[IDC_SIZE_MB].text, L"5000");

  host = RecordingHost();  // the second click asks for exactly the free space
  StartTest(dialog, host, true);
  EXPECT_EQ(host.messages, std::vector<Message>{Note(5000, 7629)});
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].sizeMB, 5000u);
}

TEST_F(StartTestTest, ANumberBeyond64BitsIsNeverWrappedIntoASize) {
  TestSession.sizeMB = 77;
  TypeSize(L"1234567890123456789012345");
  StartTest(dialog, host, true);
  ExpectRefusedWith(kNotEnoughSpace, false);
}

TEST_F(StartTestTest, StoresTheRunAndNotesAPartialTest) {
  const struct {
    const char* name;
    uint64_t freeMB, totalMB;
    bool allSpace;
    const wchar_t* typed;
    bool endless;
    uint64_t storedMB;
    std::vector<Message> messages;
  } cases[] = {
      {"all space on a volume in use", 5000, 7629, true, L"", false, 0, {Note(5000, 7629)}},
      {"all space on an empty volume", 7629, 7629, true, L"", true, 0, {}},
      {"a size equal to the free space",
       5000,
       7629,
       false,
       L"5000",
       false,
       5000,
       {Note(5000, 7629)}},
      {"a size equal to the whole volume", 7629, 7629, false, L"7629", false, 7629, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInVolume(c.freeMB, c.totalMB);
    dialog = MemoryDialog();
    host = RecordingHost();
    dialog.controls[IDC_ALL_SPACE].checked = c.allSpace;
    dialog.controls[IDC_SIZE_MB].text = c.typed;
    dialog.controls[IDC_ENDLESS].checked = c.endless;
    StartTest(dialog, host, true);
    EXPECT_EQ(host.messages, c.messages);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].sizeMB, c.storedMB);
    EXPECT_TRUE(host.runs[0].doWrite && host.runs[0].doVerify);
    EXPECT_EQ(host.runs[0].endless, c.endless);
    // The status is refreshed after the run.
    EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, L"此路径没有测试用文件存在");
  }
}

TEST_F(StartTestTest, AnUnknownTotalGivesNoNote) {
  SetVolumeSpaceQueryForTesting([](const wchar_t*, VolumeSpace*) { return false; });
  SetTargetPath(dir.widePath().c_str());  // chosen while its size cannot be had
  TypeSize(L"100");
  StartTest(dialog, host, true);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].sizeMB, 100u);  // an unknown free space lets every size pass
}

TEST_F(StartTestTest, VerifyingTakesTheSizeOfTheSetFound) {
  MakeSparseFile(dir.File("1.kst"), 1024 * MB);
  MakeSparseFile(dir.File("2.kst"), 5 * MB);
  dialog.controls[IDC_ENDLESS].checked = true;
  StartTest(dialog, host, false);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].sizeMB, 1029u);
  EXPECT_FALSE(host.runs[0].doWrite);
  EXPECT_TRUE(host.runs[0].doVerify && host.runs[0].endless);
  EXPECT_EQ(host.runs[0].warning, L"警告: 只测试了 1029 MByte(共 7629 MByte)\r\n");
  EXPECT_TRUE(host.runs[0].testFilesEndEarly);

  // Files that end with a whole one end where a write would have gone on in a new one.
  std::filesystem::remove(dir.File("2.kst"));
  StartTest(dialog, host, false);
  ASSERT_EQ(host.runs.size(), 2u);
  EXPECT_EQ(host.runs[1].sizeMB, 1024u);
  EXPECT_FALSE(host.runs[1].testFilesEndEarly);
}

// The files of a write that ended early: the question where continuing them would start the
// run chosen, then on No nothing, on Yes the run that writes on after them up to the size chosen,
// within the free space beyond them. Where continuing would be refused too, no question: the
// refusal at once, with the reason.
TEST_F(StartTestTest, AWriteOverTestFilesThatMayBeContinuedAsksFirst) {
  WritePatternFile(dir.File("1.kst"), 0, 3);
  const std::wstring question =
      L"此路径存在 3 MByte 测试用文件, 可能是一次中断的写入留下的.\r\n"
      L"是否在其后继续写入, 然后测试全部测试用文件?";
  auto refusedFor = [](const std::wstring& reason) {
    return Message{kFilesPresent.text + L"\r\n" + reason, MessageKind::kRefusal};
  };
  const struct {
    const char* name;
    uint64_t freeMB;
    const wchar_t* typed;  // null: all free space
    bool answer;
    bool asked;
    std::vector<Message> messages;
    std::optional<uint64_t> runMB;  // the size stored for the run; none for no run
    const wchar_t* sizeField;       // what the size field holds afterwards
  } cases[] = {
      {"No", 5000, nullptr, false, true, {}, std::nullopt, L""},
      {"Yes, all free space", 5000, nullptr, true, true, {Note(5003, 7629)}, 0, L""},
      {"Yes, a size", 5000, L"6", true, true, {Note(6, 7629)}, 6, L"6"},
      {"no more than there is",
       5000,
       L"3",
       true,
       false,
       {refusedFor(L"测试用文件已有 3 MByte, 不少于所要求的数据量, 没有可继续写入的数据")},
       std::nullopt,
       L"3"},
      // A run over all free space ends so.
      {"all free space, and none is left",
       0,
       nullptr,
       true,
       false,
       {refusedFor(L"测试用文件已有 3 MByte, 媒介已没有可用空间, 没有可继续写入的数据")},
       std::nullopt,
       L""},
      // The field then offers all there is room for, which a second click asks to continue to.
      {"beyond the free space",
       5000,
       L"5004",
       true,
       false,
       {refusedFor(kNotEnoughSpace.text)},
       std::nullopt,
       L"5003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInVolume(c.freeMB, 7629);
    dialog = MemoryDialog();
    dialog.controls[IDC_ALL_SPACE].checked = c.typed == nullptr;
    if (c.typed != nullptr) TypeSize(c.typed);
    host = RecordingHost();
    host.answer = c.answer;
    TestSession.sizeMB = 77;
    TestSession.continueFromMB = 0;

    StartTest(dialog, host, true);

    EXPECT_EQ(host.questions,
              c.asked ? std::vector<std::wstring>{question} : std::vector<std::wstring>{});
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(dialog.controls[IDC_SIZE_MB].text, c.sizeField);
    if (!c.runMB) {
      EXPECT_TRUE(host.runs.empty());
      EXPECT_EQ(TestSession.sizeMB, 77u);
      // A refusal shows the files that were in the way.
      EXPECT_EQ(dialog.controls[IDC_FILE_STATUS].text, c.asked ? L"" : L"存在测试用文件: 3 MByte");
      continue;
    }
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].sizeMB, *c.runMB);
    EXPECT_EQ(host.runs[0].continueFromMB, 3u);
    EXPECT_TRUE(host.runs[0].doWrite && host.runs[0].doVerify);
  }
}

// kestrum-cli's --continue: files that are the start of one run are kept; any others are refused
// with the reason, and so is a size that leaves nothing to write on; none at all make a new write.
// Without it, the refusal says they may be continued only where continuing would start the run.
TEST_F(StartTestTest, DecidesWhetherTestFilesMayBeContinued) {
  auto nothing = [](const ScratchDir&) {};
  auto startOfARun = [](const ScratchDir& d) { WritePatternFile(d.File("1.kst"), 0, 3); };
  const std::wstring filesPresent = kFilesPresent.text + L"\r\n";
  const std::wstring nothingToContinue =
      L"测试用文件已有 3 MByte, 不少于所要求的数据量, 没有可继续写入的数据";
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    bool continueWrite;
    uint64_t sizeMB;
    StartRefusal refusal;
    std::wstring text;
    bool question;
    uint64_t keptMB;
  } cases[] = {
      {"continuing the start of a run", startOfARun, true, 10, StartRefusal::kNone, L"", false, 3},
      {"continuing nothing", nothing, true, 10, StartRefusal::kNone, L"", false, 0},
      {"writing over the start of a run", startOfARun, false, 10, StartRefusal::kTestFilesPresent,
       kFilesPresent.text, true, 0},
      {"continuing to no more than there is", startOfARun, true, 3,
       StartRefusal::kNothingToContinue, nothingToContinue, false, 0},
      {"writing to no more than there is", startOfARun, false, 2, StartRefusal::kTestFilesPresent,
       filesPresent + nothingToContinue, false, 0},
      {"writing over a run beyond the free space", startOfARun, false, 5004,
       StartRefusal::kTestFilesPresent, filesPresent + kNotEnoughSpace.text, false, 0},
      {"a last MByte not intact",
       [&](const ScratchDir& d) {
         startOfARun(d);
         FlipBits(d.File("1.kst"), 3 * MB - 1, 0x80);
       },
       true, 10, StartRefusal::kTestFilesPresent,
       filesPresent +
           L"测试用文件的最后 1 MByte (从 2 MByte 起) 无法完好地读回, 无法继续写入, 请删除 *.kst "
           L"文件",
       false, 0},
      {"a file of a wrong size",
       [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), 3 * MB + 512); }, true, 10,
       StartRefusal::kTestFilesPresent, filesPresent + L"一个或多个测试用文件的大小不正确", false,
       0},
      {"a gap",
       [&](const ScratchDir& d) {
         startOfARun(d);
         MakeSparseFile(d.File("3.kst"), MB);
       },
       true, 10, StartRefusal::kTestFilesPresent, filesPresent + L"缺少 2.kst, 请删除 *.kst 文件",
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    const TargetStatus status = JudgeNewTarget(d, c.make);

    const StartDecision decision = DecideStart({true, c.sizeMB, false, c.continueWrite}, &status);

    EXPECT_EQ(decision.refusal, c.refusal);
    EXPECT_EQ(decision.refusalText, c.text);
    if (c.refusal == StartRefusal::kNone) {
      EXPECT_TRUE(TestSession.doWrite);
      EXPECT_EQ(TestSession.continueFromMB, c.keptMB);
      EXPECT_EQ(TestSession.sizeMB, c.sizeMB);
    } else {
      EXPECT_FALSE(TestSession.doWrite);
      EXPECT_TRUE(decision.refreshTarget);
    }
    EXPECT_EQ(decision.continueQuestion.has_value(), c.question);
  }
}

TEST_F(StartTestTest, VerifyingAnEmptyDirectoryStartsWithSizeZero) {
  StartTest(dialog, host, false);
  ASSERT_EQ(host.runs.size(), 1u);
  EXPECT_EQ(host.runs[0].sizeMB, 0u);  // resolved to the free space when the run is prepared
}

TEST_F(StartTestTest, NotesAFileSystemWhereMemoryMayAnswerTheReads) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  SetTargetPath(memory.widePath().c_str());
  StartTest(dialog, host, true);
  EXPECT_EQ(host.messages, (std::vector<Message>{Note(5000, 7629), ReadsNote(L"tmpfs", true)}));
  EXPECT_EQ(host.runs.size(), 1u);

  host = RecordingHost();
  Language = 1;
  StartTest(dialog, host, false);
  EXPECT_EQ(host.messages,
            (std::vector<Message>{
                {L"注意: 在此檔案系統 (tmpfs) 上, 讀取的數據可能來自系統的記憶體而不是媒介, "
                 L"本程式無法排除這一點.只有在寫入測試用檔案後拔出並重新插入過媒介, "
                 L"測試結果才可靠, 或以有權讀取該裝置的使用者執行本程式.",
                 MessageKind::kNote}}));
  EXPECT_EQ(host.runs.size(), 1u);
}

// kestrum-cli decides a start against the target's status and prints the reason handed back.
TEST_F(StartTestTest, DecidesAStartAgainstWhatTheTargetOffers) {
  auto nothing = [](const ScratchDir&) {};
  auto completeSet = [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), 2 * MB); };
  auto damagedSet = [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), MB + 1); };
  auto strayFile = [](const ScratchDir& d) { MakeSparseFile(d.File("x.kst"), 0); };
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    bool write;
    std::optional<uint64_t> sizeMB;  // none for all free space
    StartRefusal refusal;
    std::wstring reason;
  } cases[] = {
      // The refusals about the test files in the way come before the status line.
      {"writing over a complete set", completeSet, true, std::nullopt,
       StartRefusal::kTestFilesPresent, kFilesPresent.text},
      {"writing over a damaged set", damagedSet, true, std::nullopt,
       StartRefusal::kTestFilesPresent, kFilesPresent.text},
      {"verifying a damaged set", damagedSet, false, std::nullopt, StartRefusal::kTestFilesDamaged,
       kFilesDamaged.text},
      // The status line comes before the size.
      {"verifying nothing", nothing, false, std::nullopt, StartRefusal::kNotOffered,
       L"此路径没有测试用文件存在"},
      {"writing beside a stray file", strayFile, true, 0, StartRefusal::kNotOffered,
       L"请删除 *.kst 文件"},
      {"verifying beside a stray file", strayFile, false, std::nullopt, StartRefusal::kNotOffered,
       L"请删除 *.kst 文件"},
      {"a size of zero", nothing, true, 0, StartRefusal::kSizeZero, kSizeZero.text},
      {"more than the free space", nothing, true, 5001, StartRefusal::kNotEnoughSpace,
       kNotEnoughSpace.text},
      {"writing", nothing, true, 10, StartRefusal::kNone, L""},
      {"verifying a complete set", completeSet, false, std::nullopt, StartRefusal::kNone, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    const TargetStatus status = JudgeNewTarget(d, c.make);

    const StartDecision decision = DecideStart({c.write, c.sizeMB, false}, &status);

    EXPECT_EQ(decision.refusal, c.refusal);
    EXPECT_EQ(decision.refusalText, c.reason);
    // Only a start that may go ahead stores the run.
    EXPECT_EQ(TestSession.doVerify, c.refusal == StartRefusal::kNone);
    EXPECT_EQ(decision.freeMB, c.refusal == StartRefusal::kNotEnoughSpace
                                   ? std::optional<uint64_t>(5000)
                                   : std::nullopt);
  }
}

TEST(ParseSizeMB, AcceptsPlainDecimalNumbersOnly) {
  const struct {
    const wchar_t* text;
    std::optional<uint64_t> sizeMB;
  } cases[] = {
      {L"", std::nullopt},
      {L"0", 0},
      {L"123", 123},
      {L"0012", 12},
      {L"18446744073709551615", 18446744073709551615ull},
      {L"18446744073709551616", 18446744073709551615ull},
      {L"1234567890123456789012345", 18446744073709551615ull},
      {L"12a", std::nullopt},
      {L" 12", std::nullopt},
      {L"-5", std::nullopt},
      {L"+5", std::nullopt},
      {L"１２", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSizeMB(c.text), c.sizeMB) << testing::PrintToString(std::wstring(c.text));
  }
}
