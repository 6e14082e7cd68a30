// kestrum-cli run as a user or a script runs it, on real files in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/space.h"
#include "platform/text.h"
#include "platform/volume.h"
#include "resources/version.h"
#include "tests/support/child_process.h"
#include "tests/support/cli_json.h"
#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/dbus_mocks.h"
#endif
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_target.h"
#include "tests/support/state_directory.h"

namespace {

constexpr uint64_t MB = 1048576;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string LastLine(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return lines.empty() ? std::string() : lines.back();
}

bool HasControlCharacters(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\n') return true;
  }
  return false;
}

// The note of a run that the system may let sleep: on Linux, the tests' runs have no logind
// unless a test brings its own; Windows grants every program that asks.
const std::string kAwakeUnknown[] = {"注意: 无法阻止系统在测试期间休眠, 测试仍将继续",
                                     "注意: 無法阻止系統在測試期間休眠, 測試仍將繼續"};

std::vector<std::string> AwakeNote(int language) {
#ifdef _WIN32
  (void)language;
  return {};
#else
  return {kAwakeUnknown[language]};
#endif
}

// Waits, two minutes at most, until a run has written into 1.kst of `d`.
void WaitUntilWriting(const ScratchDir& d) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!std::filesystem::exists(d.File("1.kst")) || FileSize(d.File("1.kst")) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// kestrum-cli run as a child, on Linux on a system bus where nothing answers unless a test brings
// a logind of its own: what it prints is the same on every machine.
class Cli : public ScratchTargetTest {
 protected:
#ifndef _WIN32
  NoSystemBus noBus_;
#endif
  OwnStateDirectory state_;

  ChildResult Run(const std::vector<std::string>& arguments, bool terminal = false) {
    return RunChild(KESTRUM_CLI, arguments, terminal);
  }

  // The partial-capacity warning for `sizeMB` on the scratch directory's volume.
  std::string Warning(uint64_t sizeMB) {
    return "警告: 只测试了 " + std::to_string(sizeMB) + " MByte(共 " +
           std::to_string(TotalSpaceMB()) + " MByte)";
  }

  std::string Note(uint64_t sizeMB) {
    return "注意: 只测试 " + std::to_string(sizeMB) + " MByte,而总容量为 " +
           std::to_string(TotalSpaceMB()) +
           " MByte,所以此测试将无法找到所有错误.为了得到最佳结果,请在测试前格式化媒介."
           "(NTFS卷上保留了少量容量,因此看到此信息是正常的)";
  }
};

}  // namespace

TEST_F(Cli, ACleanRunPrintsTheResultBoxTextAndExitsWithZero) {
  const ChildResult result = Run({"--size", "4", dir.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(HasControlCharacters(result.out)) << result.out;
  const std::vector<std::string> lines = Lines(result.out);
  std::vector<std::string> expected = {Note(4)};
  const std::vector<std::string> awake = AwakeNote(0);
  expected.insert(expected.end(), awake.begin(), awake.end());
  const std::vector<std::string> completion = {Warning(4), "测试已完成,没有发现错误.",
                                               "现在可以删除测试用文件 *.kst 或再次进行测试"};
  expected.insert(expected.end(), completion.begin(), completion.end());
  ASSERT_EQ(lines.size(), expected.size() + 3) << result.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  const size_t summary = expected.size();
  EXPECT_EQ(lines[summary].rfind("写入速度: ", 0), 0u) << lines[summary];
  EXPECT_EQ(lines[summary + 1].rfind("读取速度: ", 0), 0u) << lines[summary + 1];
  EXPECT_EQ(lines[summary + 2], "Kestrum  V" KESTRUM_VERSION);
  EXPECT_EQ(FileSize(dir.File("1.kst")), 4 * MB);
}

TEST_F(Cli, DamagedTestFilesGiveTheReportAndExitOne) {
  WritePatternFile(dir.File("1.kst"), 0, 2);
  FlipBits(dir.File("1.kst"), MB + 8, 0x01);
  const ChildResult result = Run({"--verify-only", "--lang", "1", dir.path()});
  EXPECT_EQ(result.status, 1) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  std::vector<std::string> report = AwakeNote(1);
  const std::vector<std::string> report12 = {
      "警告: 只測試了 2 MByte(共 " + std::to_string(TotalSpaceMB()) + " MByte)",
      "媒介可能有問題",
      "1.9 MByte OK (4095 扇區s)",
      "0.5 KByte 資料丟失 (1 扇區)",
      "詳情:0 KByte 覆蓋 (0 扇區s)",
      "0.5 KByte 略有變化 (< 8 位/扇區, 1 扇區)",
      "0 KByte 已損壞 (0 扇區s)",
      "0 KByte 別名内存 (0 扇區s)",
      "第一個錯誤位於偏移: 0x0000000000100008",
      "預期: 0x0010000000f00011",
      "找到: 0x0010000000f00010",
      "Kestrum  V" KESTRUM_VERSION,
      "注意: 測試用檔案在 2 MByte 處就結束了 (最後一個檔案不足 1024 MByte), 寫入可能曾被中斷. "
      "只檢查了這 2 MByte, 而不是整個媒介"};
  report.insert(report.end(), report12.begin(), report12.end());
  ASSERT_EQ(lines.size(), report.size() + 2) << result.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + report.size()), report);
  EXPECT_EQ(lines[report.size()].rfind("讀取速度: ", 0), 0u) << lines[report.size()];
  EXPECT_EQ(lines[report.size() + 1], "Kestrum  V" KESTRUM_VERSION);
}

#ifndef _WIN32
// A run keeps the computer awake: logind's lock is held while it goes on and gone after it, and
// no note says otherwise.
TEST_F(Cli, ARunHoldsLogindsLockWhileItGoesOn) {
  if (std::string why = MockLogind::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  MockLogind logind;
  ASSERT_TRUE(logind.Ready());
  bool heldDuringTheRun = false;
  const ChildResult result = RunChild(
      KESTRUM_CLI, {"--size", "1024", dir.path()}, false,
      [&](ChildId) { heldDuringTheRun = logind.WaitForInhibitors({"sleep:idle Kestrum block"}); });
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(heldDuringTheRun);
  EXPECT_TRUE(logind.WaitForInhibitors({}));
  EXPECT_EQ(result.out.find(kAwakeUnknown[0]), std::string::npos) << result.out;
}
#endif

TEST_F(Cli, RefusalsPrintTheirTextAndExitThree) {
  const auto setWithGap = [](const ScratchDir& d) {
    WritePatternFile(d.File("1.kst"), 0, 1);
    WritePatternFile(d.File("3.kst"), MB, 1);
  };
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    std::vector<std::string> options;
    const char* text;
    const char* kind;  // error.kind of the JSON result
  } cases[] = {
      {"test files in the way",
       [](const ScratchDir& d) { WritePatternFile(d.File("1.kst"), 0, 1); },
       {},
       "由于此路径存在测试用文件，无法写入\n"
       "kestrum-cli: these test files may be continued: --continue writes on after them",
       "testFilesPresent"},
      // Continuing them would be refused too: the reason, and no word on --continue.
      {"test files in the way, holding the size asked for",
       [](const ScratchDir& d) { WritePatternFile(d.File("1.kst"), 0, 2); },
       {"--size", "2"},
       "由于此路径存在测试用文件，无法写入\n"
       "测试用文件已有 2 MByte, 不少于所要求的数据量, 没有可继续写入的数据",
       "testFilesPresent"},
      {"continuing test files that hold the size asked for",
       [](const ScratchDir& d) { WritePatternFile(d.File("1.kst"), 0, 2); },
       {"--continue", "--size", "1"},
       "测试用文件已有 2 MByte, 不少于所要求的数据量, 没有可继续写入的数据",
       "nothingToContinue"},
      {"test files that may not be continued",
       setWithGap,
       {"--continue"},
       "由于此路径存在测试用文件，无法写入\n缺少 2.kst, 请删除 *.kst 文件",
       "testFilesPresent"},
      {"a damaged set",
       [](const ScratchDir& d) { MakeSparseFile(d.File("1.kst"), MB + 1); },
       {"--verify-only"},
       "无法进行测试，因为一个或多个测试用文件的大小不正确",
       "testFilesDamaged"},
      {"nothing to verify",
       [](const ScratchDir&) {},
       {"--verify-only"},
       "此路径没有测试用文件存在",
       "noTestFiles"},
      {"a stray test file",
       [](const ScratchDir& d) { MakeSparseFile(d.File("x.kst"), 0); },
       {},
       "请删除 *.kst 文件",
       "strayTestFiles"},
      {"a gap in the numbers",
       setWithGap,
       {"--verify-only"},
       "缺少 2.kst, 请删除 *.kst 文件",
       "testFilesWithGap"},
      {"a size of zero", [](const ScratchDir&) {}, {"--size", "0"}, "数据量不能为0!", "sizeZero"},
      {"a size of zero with leading zeros",
       [](const ScratchDir&) {},
       {"--size", "000"},
       "数据量不能为0!",
       "sizeZero"},
      {"the status line before the size",
       [](const ScratchDir& d) { MakeSparseFile(d.File("x.kst"), 0); },
       {"--size", "0"},
       "请删除 *.kst 文件",
       "strayTestFiles"},
      {"more than the free space",
       [](const ScratchDir&) {},
       {"--size", "1234567890123456789012345"},
       "可用空间不足!",
       "notEnoughSpace"},
  };
  // The JSON result says why, for a script that tests a batch of media.
  const auto refusedWith = [](const std::string& json, const char* kind) {
    std::ifstream file(json);
    const nlohmann::json r = nlohmann::json::parse(file, nullptr, false);
    EXPECT_EQ(r["outcome"], "refused");
    EXPECT_EQ(
        r["error"],
        nlohmann::json(
            {{"kind", kind}, {"file", nullptr}, {"offset", nullptr}, {"systemCode", nullptr}}));
  };
  ScratchDir results;
  const std::string json = results.File("result.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d;
    c.make(d);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--json", json, d.path()});
    const ChildResult result = Run(arguments);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, std::string(c.text) + "\n");
    EXPECT_EQ(result.out, "");
    refusedWith(json, c.kind);
  }
  const ChildResult gone = Run({"--json", json, dir.File("gone")});
  EXPECT_EQ(gone.status, 3);
  EXPECT_EQ(gone.err, "访问路径时出错\n");
  refusedWith(json, "targetInaccessible");
  // A file is no directory to write into, whatever space its volume has: no note, no run.
  MakeSparseFile(dir.File("data"), MB);
  const ChildResult file = Run({"--json", json, dir.File("data")});
  EXPECT_EQ(file.status, 3);
  EXPECT_EQ(file.err, "所选的路径不是目录\n");
  EXPECT_EQ(file.out, "");
  refusedWith(json, "notDirectory");
}

TEST_F(Cli, BadArgumentsGiveOneLineAndExitThree) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{}, "kestrum-cli: no directory given (see --help)\n"},
      {{"--bogus", "/tmp"}, "kestrum-cli: unknown option '--bogus'\n"},
      {{"--lang", "2", "/tmp"}, "kestrum-cli: option '--lang' takes 0 or 1, not '2'\n"},
      {{"/tmp", "--size"}, "kestrum-cli: option '--size' needs a value (MBYTE)\n"},
      {{"--endless=yes", "/tmp"}, "kestrum-cli: option '--endless' takes no value\n"},
      {{"--map", "m.svg", "/tmp", "/var"},
       "kestrum-cli: option '--map' takes one directory, not 2\n"},
      {{"--probe", "/dev/sdz", "--size", "5"},
       "kestrum-cli: option '--size' goes with a test of directories, not with '--probe' or "
       "'--restore'\n"},
      {{"--endless", "--restore"},
       "kestrum-cli: option '--endless' goes with a test of directories, not with '--probe' or "
       "'--restore'\n"},
  };
  for (const auto& c : cases) {
    const ChildResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
  }
}

// The dialog's size field reads these as no size; a script that passes one has a fault to hear of.
TEST_F(Cli, ASizeThatIsNotAWholeNumberOfMByteIsABadArgument) {
  for (const std::string size : {"12a", "abc", "5MB", "-5", "+5", "", " 12", "1.5", "1e3", "0x10",
                                 "\xef\xbc\x91\xef\xbc\x92" /* full-width 12 */}) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--size", size, dir.path()}, {"--size=" + size, dir.path()}}) {
      const ChildResult result = Run(arguments);
      EXPECT_EQ(result.status, 3) << arguments[0];
      EXPECT_EQ(result.err,
                "kestrum-cli: option '--size' takes a whole number of MByte, not '" + size + "'\n")
          << arguments[0];
      EXPECT_EQ(result.out, "");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // Leading zeros are digits like any other.
  const ChildResult leadingZeros = Run({"--size", "002", "--json", "-", dir.path()});
  EXPECT_EQ(leadingZeros.status, 0) << leadingZeros.err;
  EXPECT_EQ(nlohmann::json::parse(leadingZeros.out)["sizeMB"], 2);
}

// The note goes before whatever the run says, and changes nothing else of it.
TEST_F(Cli, ProbesCutOffAreNotedAtEveryStartButRestore) {
  const ChildResult before = Run({"--verify-only", dir.path()});
  const ChildResult beforeTraditional = Run({"--lang", "1", "--verify-only", dir.path()});
  state_.AddJournal("probe-1");
  state_.AddJournal("probe-2");
  const std::string notes[] = {
      "注意: 有 2 次快速检查被中断, 它们触及的数据还没有恢复 (日志在 " + state_.journals() +
          "). 请连接那些设备并运行 kestrum-cli --restore\n",
      "注意: 有 2 次快速檢查被中斷, 它們觸及的數據還沒有恢復 (日誌在 " + state_.journals() +
          "). 請連接那些裝置並執行 kestrum-cli --restore\n"};

  const ChildResult noted = Run({"--verify-only", dir.path()});
  EXPECT_EQ(noted.status, before.status);
  EXPECT_EQ(noted.err, notes[0] + before.err);
  EXPECT_EQ(noted.out, before.out);
  const ChildResult traditional = Run({"--lang", "1", "--verify-only", dir.path()});
  EXPECT_EQ(traditional.status, beforeTraditional.status);
  EXPECT_EQ(traditional.err, notes[1] + beforeTraditional.err);

  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--restore"}, {"--help"}, {"--version"}}) {
    const ChildResult quiet = Run(arguments);
    EXPECT_EQ((quiet.out + quiet.err).find("注意: 有 2 次"), std::string::npos) << arguments[0];
  }
}

TEST_F(Cli, HelpAndVersion) {
  const ChildResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* part :
       {"Usage: kestrum-cli [OPTIONS] DIR", "--verify-only", "--size MBYTE", "--endless",
        "--write-all", "--lang 0|1", "--json FILE", "130  stopped"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(Run({"--version"}).out, "kestrum-cli " KESTRUM_VERSION "\n");
}

TEST_F(Cli, AnInterruptStopsTheRunLikeTheStopButton) {
  // All free space: the run could go on for long, were it not stopped.
  ScratchDir elsewhere;
  const std::string json = elsewhere.File("result.json");
  const ChildResult result =
      RunChild(KESTRUM_CLI, {"--json", json, dir.path()}, false, [&](ChildId child) {
        WaitUntilWriting(dir);
        InterruptChild(child);
      });
  EXPECT_EQ(result.status, 130) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[lines.size() - 2], "测试已停止, 结果不完整");
  std::ifstream file(json);
  const nlohmann::json r = nlohmann::json::parse(file);
  EXPECT_EQ(r["outcome"], "stopped");
  // Stopped while writing: nothing of the run's data was checked, and it says so.
  EXPECT_EQ(lines.back(), "只检查了 0 MByte 的测试数据 (共 " + r["sizeMB"].dump() + " MByte)");
  // Every file left holds whole MBytes, and the writing ended long before the medium was full.
  uint64_t totalMB = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.file_size() % MB, 0u) << entry.path();
    totalMB += entry.file_size() / MB;
  }
  EXPECT_GT(totalMB, 0u);
  EXPECT_LT(totalMB, FreeSpaceMB());
}

#ifndef _WIN32
// A write cut off at once halfway through 2.kst, as a crash or a power cut ends it: a verify-only
// run says how much it checked and that the files end early; a new write is refused with a word
// on --continue, which then writes the rest of the size asked for and verifies it all.
TEST_F(Cli, AWriteKilledHalfwayIsVerifiedForWhatItLeftThenContinued) {
  const std::string size = "2048";
  ASSERT_EQ(KillWritingInSecondFile(KESTRUM_CLI, dir.path(), {"--size", size}, 256), 128 + 9);
  ASSERT_EQ(FileSize(dir.File("1.kst")), 1024 * MB);
  const uint64_t secondBytes = FileSize(dir.File("2.kst"));
  ASSERT_EQ(secondBytes % MB, 0u);  // the writes bypass the cache: whole blocks or none
  const uint64_t keptMB = 1024 + secondBytes / MB;
  ASSERT_LT(keptMB, 2048u);
  const std::string kept = std::to_string(keptMB);

  const CliJsonRun verify = RunCliWithJson(KESTRUM_CLI, dir.path(), {"--verify-only"});
  EXPECT_EQ(verify.status, 0) << verify.text;
  EXPECT_EQ(verify.result["testFilesEndEarly"], true);
  EXPECT_EQ(verify.result["verifiedMB"], keptMB);
  EXPECT_TRUE(Contains(verify.text, "注意: 测试用文件在 " + kept +
                                        " MByte 处就结束了 (最后一个文件不足 1024 MByte), "
                                        "写入可能曾被中断. 只检查了这 " +
                                        kept + " MByte, 而不是整个媒介\n"))
      << verify.text;

  const ChildResult refused = Run({"--size", size, dir.path()});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err,
            "由于此路径存在测试用文件，无法写入\n"
            "kestrum-cli: these test files may be continued: --continue writes on after them\n");

  const CliJsonRun continued =
      RunCliWithJson(KESTRUM_CLI, dir.path(), {"--continue", "--size", size});
  const nlohmann::json& r = continued.result;
  EXPECT_EQ(continued.status, 0) << continued.text;
  EXPECT_TRUE(
      Contains(continued.text, "继续写入: 保留已有的 " + kept + " MByte 测试用文件, 在其后写入\n"))
      << continued.text;
  EXPECT_EQ(r["continuedFromMB"], keptMB);
  EXPECT_EQ(r["sizeMB"], 2048);
  EXPECT_EQ(r["writtenMB"], 2048 - keptMB);
  EXPECT_EQ(r["verifiedMB"], 2048);
  EXPECT_EQ(r["okSectors"], 2048 * 2048);
  EXPECT_EQ(r["testFilesEndEarly"], false);
  EXPECT_EQ(FileSize(dir.File("2.kst")), 1024 * MB);
  EXPECT_FALSE(std::filesystem::exists(dir.File("3.kst")));
}
#endif

// A continued run whose kept data the check before writing finds lost writes nothing, and so
// tells no write speed; the read speed of its verify pass stands.
TEST_F(Cli, AContinuedRunThatWroteNothingTellsNoWriteSpeed) {
  // A whole first file that holds nothing (sparse: no time to write), and a last MByte intact.
  MakeSparseFile(dir.File("1.kst"), 1024 * MB);
  WritePatternFile(dir.File("2.kst"), 1024 * MB, 1);
  ScratchDir elsewhere;
  const std::string json = elsewhere.File("result.json");
  const ChildResult run = Run({"--continue", "--size", "1030", "--json", json, dir.path()});
  EXPECT_EQ(run.status, 1) << run.err;
  std::ifstream file(json);
  const nlohmann::json r = nlohmann::json::parse(file);
  EXPECT_EQ(r["writeStarted"], true);
  EXPECT_EQ(r["writtenMB"], 0);
  EXPECT_EQ(r["continuedFromMB"], 1025);
  EXPECT_EQ(run.out.find("写入速度"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n读取速度: "), std::string::npos) << run.out;
}

TEST_F(Cli, TheJsonResultCarriesEveryFigure) {
  WritePatternFile(dir.File("1.kst"), 0, 3);
  WritePatternFile(dir.File("data"), 0, 1);  // an intact copy of the first MByte
  std::ifstream copy(dir.File("data"), std::ios::binary);
  std::string firstMB(MB, '\0');
  copy.read(firstMB.data(), MB);
  PatchFile(dir.File("1.kst"), 2 * MB, firstMB.data(), 512);  // one sector aliased
  copy.close();  // Windows removes no file that is open
  std::filesystem::remove(dir.File("data"));
  const std::string json = dir.File("result.json");

  const ChildResult result = Run({"--verify-only", "--json", json, dir.path()});
  EXPECT_EQ(result.status, 1) << result.err;
  std::ifstream file(json);
  const nlohmann::json r = nlohmann::json::parse(file);
  EXPECT_EQ(r["outcome"], "damaged");
  EXPECT_EQ(r["target"], dir.path());
  EXPECT_EQ(r["sizeMB"], 3);
  EXPECT_EQ(r["writeStarted"], false);
  EXPECT_EQ(r["verifyStarted"], true);
  EXPECT_EQ(r["verifiedMB"], 3);
  EXPECT_EQ(r["okSectors"], 3 * 2048 - 1);
  EXPECT_EQ(r["overwrittenSectors"], 1);
  EXPECT_EQ(r["slightlyChangedSectors"], 0);
  EXPECT_EQ(r["corruptedSectors"], 0);
  EXPECT_EQ(r["aliasedOffsets"], 1);
  EXPECT_EQ(r["firstError"]["offset"], 2 * MB);
  EXPECT_EQ(r["firstError"]["expected"], 2 * MB);
  EXPECT_EQ(r["firstError"]["found"], 0);
  EXPECT_GT(r["readBytesPerSecond"].get<uint64_t>(), 0u);
  EXPECT_GE(r["verifySeconds"].get<double>(), 0.0);
  EXPECT_EQ(r["writeBytesPerSecond"], 0);
  EXPECT_EQ(r["errorText"], nullptr);
  EXPECT_EQ(r["error"], nullptr);
  EXPECT_EQ(r["warningText"], Warning(3) + "\r\n");
  EXPECT_EQ(r["readsFromMedium"], true);
}

TEST_F(Cli, JsonOnStandardOutputLeavesTheTextToStandardError) {
  const ChildResult result = Run({"--size", "2", "--json", "-", dir.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out);
  EXPECT_EQ(r["outcome"], "completed");
  EXPECT_EQ(r["writtenMB"], 2);
  EXPECT_EQ(r["okSectors"], 2 * 2048);
  EXPECT_EQ(r["firstError"], nullptr);
  EXPECT_GT(r["writeBytesPerSecond"].get<uint64_t>(), 0u);
  EXPECT_EQ(r["writeSampleSeconds"], 0.0);  // one test file: nothing written before it to check
  EXPECT_EQ(r["lossFoundAtMB"], nullptr);
  EXPECT_EQ(LastLine(result.err), "Kestrum  V" KESTRUM_VERSION);

  // A refused start says why in the JSON too.
  const ChildResult refused = Run({"--json", "-", dir.path()});
  EXPECT_EQ(refused.status, 3);
  const nlohmann::json why = nlohmann::json::parse(refused.out);
  EXPECT_EQ(why["outcome"], "refused");
  EXPECT_EQ(why["errorText"], "由于此路径存在测试用文件，无法写入");
  EXPECT_EQ(why["error"]["kind"], "testFilesPresent");
  EXPECT_EQ(why["readsFromMedium"], nullptr);
}

// Several directories on one medium would have their runs compete for it and tell nothing
// more: refused before anything is written.
TEST_F(Cli, SeveralDirectoriesOnOneFileSystemAreRefused) {
  const std::string a = dir.File("a"), b = dir.File("b");
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(a)));
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(b)));
  const ChildResult result = Run({"--size", "1", a, b});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "kestrum-cli: '" + a + "' and '" + b +
                            "' lie on one file system: give one directory for each medium\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(FsPath(a + "/1.kst")));
  EXPECT_FALSE(std::filesystem::exists(FsPath(b + "/1.kst")));
}

#ifndef _WIN32
// Two media at once, here the scratch directory's disk and memory: each run has its own result,
// in the order given, in the text and in the JSON array, and the exit status is the worse.
TEST_F(Cli, SeveralMediaAreTestedAtOnceEachWithItsResult) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    bool damage;  // a verify-only run of test files, one sector of those on disk changed
    int status;
    const char* diskOutcome;
    const char* diskLine;
  } cases[] = {
      {"both clean, the memory unproven", false, 4, "completed", "测试已完成,没有发现错误."},
      {"damage on the disk", true, 1, "damaged", "媒介可能有问题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir disk;
    ScratchDir memory(kMemoryFileSystem);
    std::vector<std::string> arguments = {"--size", "2"};
    if (c.damage) {
      for (const ScratchDir* d : {&disk, &memory}) WritePatternFile(d->File("1.kst"), 0, 2);
      FlipBits(disk.File("1.kst"), MB + 8, 0x01);
      arguments = {"--verify-only"};
    }
    ScratchDir results;
    const std::string json = results.File("result.json");
    arguments.insert(arguments.end(), {"--json", json, disk.path(), memory.path()});
    const ChildResult result = Run(arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;

    const size_t diskBlock = result.out.find("== " + disk.path() + " ==\n");
    const size_t memoryBlock = result.out.find("\n== " + memory.path() + " ==\n");
    ASSERT_EQ(diskBlock, 0u) << result.out;
    ASSERT_NE(memoryBlock, std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.diskLine), std::string::npos) << result.out;
    EXPECT_LT(result.out.find(c.diskLine), memoryBlock);
    EXPECT_GT(result.out.find("测试已完成,没有发现错误, 但读取的数据可能来自系统的内存"),
              memoryBlock);

    std::ifstream file(json);
    const nlohmann::json r = nlohmann::json::parse(file);
    ASSERT_TRUE(r.is_array());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["target"], disk.path());
    EXPECT_EQ(r[0]["outcome"], c.diskOutcome);
    EXPECT_EQ(r[1]["target"], memory.path());
    EXPECT_EQ(r[1]["outcome"], "unproven");
    EXPECT_EQ(r[1]["verifiedMB"], 2);
  }
}
#endif

namespace {

std::string PercentDecoded(const std::string& encoded) {
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      bytes += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

}  // namespace

// A path with characters outside the basic plane arrives whole, on Windows through a UTF-16
// command line, and comes back whole in the texts and the JSON.
TEST_F(Cli, APathWithCharactersOutsideTheBasicPlaneArrivesWhole) {
  const std::string target = dir.File("U盘 \U0001F4BE\U00020000");
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(target)));
  const ChildResult result = Run({"--size", "1", "--json", "-", target});
  EXPECT_EQ(result.status, 0) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << result.out;
  EXPECT_EQ(r["target"], target);
  EXPECT_EQ(PercentDecoded(r["targetBytes"]), target);
  EXPECT_EQ(FileSize(PathIn(target, "1.kst")), MB);

  const ChildResult refused = Run({"--json", "-", target});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(nlohmann::json::parse(refused.out)["target"], target);
}

#ifndef _WIN32
// Linux names may hold any bytes; a JSON reader accepts only UTF-8. The path is shown with
// U+FFFD for what is not UTF-8 (in the texts as well), and its exact bytes travel beside it.
TEST_F(Cli, TheJsonResultIsValidUtf8WhateverBytesThePathHolds) {
  const std::string target = dir.File("m\xff%e\xc3\xa9 \"\\");
  ASSERT_TRUE(std::filesystem::create_directory(target));
  const ChildResult result = Run({"--size", "1", "--json", "-", target});
  EXPECT_EQ(result.status, 0) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out, nullptr, false);  // strict
  ASSERT_FALSE(r.is_discarded()) << result.out;
  EXPECT_EQ(r["target"], dir.File("m\uFFFD%e\u00e9 \"\\"));
  EXPECT_EQ(PercentDecoded(r["targetBytes"]), target) << r["targetBytes"];
}
#endif

TEST_F(Cli, WhereMemoryMayAnswerTheReadsACleanRunSaysSoAndExitsWithFour) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  const ChildResult result = Run({"--size", "2", "--json", "-", memory.path()});
  EXPECT_EQ(result.status, 4) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out);
  EXPECT_EQ(r["outcome"], "unproven");
  EXPECT_EQ(r["readsFromMedium"], false);
  EXPECT_EQ(r["okSectors"], 2 * 2048);

  const std::vector<std::string> lines = Lines(result.err);
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(
      has("注意: 在此文件系统 (tmpfs) 上, 读取的数据可能来自系统的内存而不是媒介, "
          "本程序无法排除这一点.所以写入期间不会抽查媒介是否丢失了数据."
          "为了得到可靠的结果, 请在写入后拔出并重新插入媒介, "
          "然后只进行测试, 或以有权读取该设备的用户运行本程序."))
      << result.err;
  EXPECT_TRUE(
      has("测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介, "
          "所以此结果不能证明媒介完好."))
      << result.err;
  EXPECT_TRUE(has("请保留测试用文件 *.kst, 拔出并重新插入媒介, 然后再只进行一次测试"));
  EXPECT_FALSE(has("测试已完成,没有发现错误."));
}

TEST_F(Cli, OnATerminalTheLiveLineIsRedrawnInPlace) {
  if (std::string why = WhyNoTerminal(); !why.empty()) GTEST_SKIP() << why;
  const ChildResult result = Run({"--size", "1200", dir.path()}, true);
  EXPECT_EQ(result.status, 0);
  // At least one live line was drawn and ended before the final text.
  EXPECT_NE(result.out.find("\r写入: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[K"), std::string::npos);
  const size_t finalText = result.out.find("\n" + Warning(1200) + "\n");
  ASSERT_NE(finalText, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\r', finalText), std::string::npos) << "LF line ends only";
  EXPECT_EQ(LastLine(result.out), "Kestrum  V" KESTRUM_VERSION);
}

#ifndef _WIN32
// On a terminal, one live line for each medium, redrawn in place as a block, then the results.
TEST_F(Cli, OnATerminalSeveralMediaHaveALiveLineEach) {
  if (std::string why = WhyNoTerminal(); !why.empty()) GTEST_SKIP() << why;
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  const ChildResult result = Run({"--size", "1200", dir.path(), memory.path()}, true);
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.out.find("\x1b[2A\r" + dir.path() + "  "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\x1b[K\n\r" + memory.path() + "  "), std::string::npos);
  EXPECT_NE(result.out.find("\r" + dir.path() + "  写入: "), std::string::npos);
  const size_t results = result.out.find("== " + dir.path() + " ==\n");
  ASSERT_NE(results, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find('\r', results), std::string::npos) << "LF line ends only";
}
#endif

#ifndef _WIN32
// A stop asked of the kestrum-cli that runs several media (here by a signal to it alone) stops
// every run, each of which then says so.
TEST_F(Cli, AnInterruptStopsTheRunOnEveryMedium) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  const ChildResult result =
      RunChild(KESTRUM_CLI, {"--size", "4000", "--json", "-", dir.path(), memory.path()}, false,
               [&](ChildId child) {
                 WaitUntilWriting(dir);
                 InterruptChild(child);
               });
  EXPECT_EQ(result.status, 130) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out);
  ASSERT_EQ(r.size(), 2u);
  for (const nlohmann::json& medium : r) {
    EXPECT_EQ(medium["outcome"], "stopped");
    EXPECT_LT(medium["writtenMB"].get<uint64_t>(), 4000u);
  }
  EXPECT_NE(result.err.find("测试已停止, 结果不完整"), std::string::npos) << result.err;
}
#endif

#ifndef _WIN32
namespace {

// The processes that `parent` started, as the kernel lists them.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  const std::string task = std::to_string(parent);
  std::ifstream list("/proc/" + task + "/task/" + task + "/children");
  std::vector<pid_t> children;
  for (pid_t pid; list >> pid;) children.push_back(pid);
  return children;
}

// The exit statuses of `processes`, orphans that come to this process (a subreaper) once their
// parent is gone: 128 + the signal that ended one, or -1 for one that has not ended by
// `deadline`. Meanwhile what arrives on `pipes` is read and dropped.
std::vector<int> WaitForOrphans(const std::vector<pid_t>& processes, const std::vector<int>& pipes,
                                std::chrono::steady_clock::time_point deadline) {
  std::vector<int> statuses(processes.size(), -1);
  for (size_t left = processes.size(); left > 0 && std::chrono::steady_clock::now() < deadline;) {
    char buffer[65536];
    for (int pipe : pipes) {
      while (read(pipe, buffer, sizeof buffer) > 0) {
      }
    }
    for (size_t i = 0; i < processes.size(); ++i) {
      int raw = 0;
      if (statuses[i] != -1 || waitpid(processes[i], &raw, WNOHANG) != processes[i]) continue;
      statuses[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      --left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return statuses;
}

// Opens for reading every pipe that `process` holds, so that each keeps a reader once the
// process is gone. Returns the descriptors, which do not block.
std::vector<int> HoldPipesOf(pid_t process) {
  std::vector<int> held;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string().rfind("pipe:", 0) != 0)
      continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) held.push_back(fd);
  }
  return held;
}

// Every test file in `directory` holds whole MBytes; returns how many in all.
uint64_t WholeMBytesIn(const std::string& directory) {
  uint64_t totalMB = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    EXPECT_EQ(entry.file_size() % MB, 0u) << entry.path();
    totalMB += entry.file_size() / MB;
  }
  return totalMB;
}

}  // namespace

// The kestrum-cli of several media killed outright (SIGKILL: the OOM killer, `timeout -s KILL`)
// takes its runs with it: each stops as on SIGTERM, within seconds, its test files whole. Their
// output keeps a reader here, so that nothing but their tie to it tells them it is gone.
TEST_F(Cli, KilledOutrightTheProgramOfSeveralMediaStopsEveryRun) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  // Orphans come to this process, which can then learn how they ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::vector<int> statuses;
  std::chrono::steady_clock::duration took{};
  const ChildResult result = RunChild(
      KESTRUM_CLI, {"--size", "4000", dir.path(), memory.path()}, false, [&](ChildId parent) {
        WaitUntilWriting(dir);
        WaitUntilWriting(memory);
        const std::vector<pid_t> runs = ChildrenOf(parent);
        const std::vector<int> held = HoldPipesOf(parent);
        KillChild(parent);
        const auto killed = std::chrono::steady_clock::now();
        statuses = WaitForOrphans(runs, held, killed + std::chrono::minutes(1));
        took = std::chrono::steady_clock::now() - killed;
        for (int fd : held) close(fd);
      });
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_EQ(statuses, (std::vector<int>{130, 130}));  // stopped, as by SIGTERM
  EXPECT_LT(took, std::chrono::seconds(10));
  for (const ScratchDir* d : {&dir, &memory}) {
    const uint64_t totalMB = WholeMBytesIn(d->path());
    EXPECT_GT(totalMB, 0u) << d->path();
    EXPECT_LT(totalMB, 4000u) << d->path();
  }
}

// A stop that comes while a run writes its result no longer kills it: the result is whole, as
// the run on one of several media hands it to the kestrum-cli that started it.
TEST_F(Cli, AStopWhileTheResultIsWrittenLeavesItWhole) {
  // Standard output a pipe already full, so that the result waits to be written until this
  // process reads it.
  int out[2], err[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  ASSERT_EQ(fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
  std::string filler;
  for (char block[512] = {}; write(out[1], block, sizeof block) > 0;) filler.append(512, '\0');
  ASSERT_EQ(fcntl(out[1], F_SETFL, 0), 0);
  std::string program = KESTRUM_CLI, size = "--size", two = "2", json = "--json", dash = "-";
  char* argv[] = {program.data(), size.data(), two.data(),
                  json.data(),    dash.data(), const_cast<char*>(dir.path().c_str()),
                  nullptr};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execv(argv[0], argv);
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  // The version line ends the text: the result comes next.
  std::string text;
  char buffer[4096];
  for (ssize_t got; !Contains(text, "Kestrum  V" KESTRUM_VERSION "\n") &&
                    (got = read(err[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(got));
  }
  kill(child, SIGTERM);
  std::string output;
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  close(err[0]);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw << text;
  ASSERT_EQ(output.substr(0, filler.size()), filler);
  const nlohmann::json r = nlohmann::json::parse(output.substr(filler.size()), nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << output.substr(filler.size());
  EXPECT_EQ(r["outcome"], "completed");
}

// A kestrum-cli started with SIGCHLD ignored (a parent may leave it so) still learns how each of
// its runs ended, instead of taking every one for clean.
TEST_F(Cli, SeveralMediaEndAsTheirRunsDoWhereSigchldWasIgnored) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  // Nothing to verify on either: both are refused.
  const ChildResult result =
      RunChild("/usr/bin/env", {"--ignore-signal=CHLD", KESTRUM_CLI, "--verify-only", "--json", "-",
                                dir.path(), memory.path()});
  EXPECT_EQ(result.status, 3) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out);
  ASSERT_EQ(r.size(), 2u);
  for (const nlohmann::json& medium : r) EXPECT_EQ(medium["outcome"], "refused");
}
#endif

#ifdef _WIN32
namespace {

// The processes that `parent` started and that still run.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  std::vector<DWORD> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return children;
}

}  // namespace

// The kestrum-cli of several media killed outright (TerminateProcess, as the task manager does)
// takes its runs with it: the system ends them, within seconds.
TEST_F(Cli, KilledOutrightTheProgramOfSeveralMediaEndsEveryRun) {
  ScratchDir other(Utf8FromWide(std::filesystem::temp_directory_path().wstring().c_str()));
  uint64_t here = 0, there = 0;
  ASSERT_TRUE(QueryVolumeIdentity(dir.widePath().c_str(), &here));
  ASSERT_TRUE(QueryVolumeIdentity(other.widePath().c_str(), &there));
  if (here == there) GTEST_SKIP() << "the temporary directory lies on the scratch volume";
  DWORD waited = WAIT_FAILED;
  size_t runs = 0;
  RunChild(KESTRUM_CLI, {"--size", "4000", dir.path(), other.path()}, false, [&](ChildId parent) {
    WaitUntilWriting(dir);
    WaitUntilWriting(other);
    std::vector<HANDLE> children;
    for (DWORD child : ChildrenOf(parent)) {
      if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child)) children.push_back(process);
    }
    runs = children.size();
    KillChild(parent);
    if (!children.empty()) {
      waited =
          WaitForMultipleObjects(static_cast<DWORD>(children.size()), children.data(), TRUE, 10000);
    }
    for (HANDLE child : children) CloseHandle(child);
  });
  EXPECT_EQ(runs, 2u);
  EXPECT_LT(waited, WAIT_OBJECT_0 + runs) << "the runs went on";
  // Writing has ended: the test files no longer grow, once a write the system had taken before
  // the end has landed (Wine signals an ended process while its last write may still run).
  const auto written = [&] {
    uint64_t bytes = 0;
    for (const ScratchDir* d : {&dir, &other}) {
      for (const auto& entry : std::filesystem::directory_iterator(FsPath(d->path()))) {
        bytes += entry.file_size();
      }
    }
    return bytes;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const uint64_t before = written();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(written(), before);
}
#endif

#ifdef _WIN32
// Two media at once on Windows, where the scratch directory and the system's temporary
// directory lie on two volumes (under Wine: Z: and C:).
TEST_F(Cli, TwoVolumesAreTestedAtOnceEachWithItsResult) {
  ScratchDir other(Utf8FromWide(std::filesystem::temp_directory_path().wstring().c_str()));
  uint64_t here = 0, there = 0;
  ASSERT_TRUE(QueryVolumeIdentity(dir.widePath().c_str(), &here));
  ASSERT_TRUE(QueryVolumeIdentity(other.widePath().c_str(), &there));
  if (here == there) GTEST_SKIP() << "the temporary directory lies on the scratch volume";
  const ChildResult result = Run({"--size", "2", "--json", "-", dir.path(), other.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  const nlohmann::json r = nlohmann::json::parse(result.out);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["target"], dir.path());
  EXPECT_EQ(r[1]["target"], other.path());
  for (const nlohmann::json& medium : r) EXPECT_EQ(medium["outcome"], "completed");
  EXPECT_LT(result.err.find("== " + dir.path() + " =="), result.err.find("== " + other.path()));
}
#endif
