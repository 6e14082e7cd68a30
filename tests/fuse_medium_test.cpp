// kestrum-cli on a fake medium (tests/support/fake_medium.h) that carries the file systems such
// media come with. exFAT and NTFS are mounted by FUSE drivers that read the device through the
// system's cache, so a verify pass may be answered from memory: run as root, kestrum-cli has to
// find what the medium itself holds; run by a user who cannot read the device, it must never
// give the clean result alone. xfs and btrfs keep records of their own all over the medium and
// must not pass a medium that wraps around either.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/cli_json.h"
#include "tests/support/fake_medium.h"
#include "tests/support/mount_tools.h"
#include "tests/support/predicted_counts.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sector_counts.h"

namespace {

using FileSystem = FakeMedium::FileSystem;
using Storage = FakeMedium::Storage;

constexpr int kExitNoError = 0;
constexpr int kExitDamaged = 1;
constexpr int kExitError = 2;
constexpr int kExitUnproven = 4;
const UserIds kNobody{65534, 65534};

// The result lines of a run that found nothing wrong.
std::string Completion(bool verifyOnly) {
  return verifyOnly ? "\n测试已完成,没有发现错误\n"
                    : "\n测试已完成,没有发现错误.\n现在可以删除测试用文件 *.kst 或再次进行测试\n";
}
const std::string kReportHeading = "\n媒介可能有问题\n";

// The note before a run whose reads may come from the system's memory, and the result line of
// such a run that found nothing wrong, for a write-and-verify run and for a verify-only run.
std::string UnprovenNote(bool verifyOnly) {
  return std::string(
             "注意: 在此文件系统 (fuseblk) 上, 读取的数据可能来自系统的内存而不是媒介, "
             "本程序无法排除这一点.") +
         (verifyOnly ? "只有在写入测试用文件后拔出并重新插入过媒介, 测试结果才可靠, "
                       "或以有权读取该设备的用户运行本程序.\n"
                     : "所以写入期间不会抽查媒介是否丢失了数据."
                       "为了得到可靠的结果, 请在写入后拔出并重新插入媒介, 然后只进行测试, "
                       "或以有权读取该设备的用户运行本程序.\n");
}

std::string UnprovenResult(bool verifyOnly) {
  return verifyOnly ? "\n测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介.\n"
                      "只有在写入测试用文件后拔出并重新插入过媒介, 此结果才可靠\n"
                    : "\n测试已完成,没有发现错误, 但读取的数据可能来自系统的内存而不是媒介, "
                      "所以此结果不能证明媒介完好.\n"
                      "请保留测试用文件 *.kst, 拔出并重新插入媒介, 然后再只进行一次测试\n";
}

// A fake medium and the test data a run writes on it: more than it really holds, unless it is
// healthy.
struct Fake {
  const char* name;
  uint64_t claimedMB, realMB;  // realMB 0: healthy
  Storage storage;
  uint64_t sizeMB;
};

// The media for each FUSE driver. exFAT keeps its tables in the first 3 MiB, so any real size
// above that leaves them whole. NTFS keeps the MFT's mirror and its log in the middle of the
// medium and checks them when it mounts: a medium that dropped them, or stored them on top of the
// tables at its start, could not be mounted at all.
std::vector<Fake> FakesFor(FileSystem fileSystem) {
  if (fileSystem == FileSystem::kExfat) {
    return {{"healthy", 48, 0, Storage::kWrap, 32},
            {"wrapping around", 48, 16, Storage::kWrap, 32},
            {"dropping writes, reading zeros", 48, 16, Storage::kDropReadZeros, 32},
            {"dropping writes, reading ones", 48, 16, Storage::kDropReadOnes, 32}};
  }
  return {{"healthy", 64, 0, Storage::kWrap, 56},
          {"wrapping around", 64, 40, Storage::kWrap, 56},
          {"dropping writes, reading zeros", 64, 40, Storage::kDropReadZeros, 56},
          {"dropping writes, reading ones", 64, 40, Storage::kDropReadOnes, 56}};
}

using CliRun = CliJsonRun;

CliRun RunCli(const FakeMedium& medium, const std::vector<std::string>& options,
              const std::optional<UserIds>& user = std::nullopt) {
  return RunCliWithJson(KESTRUM_CLI, medium.root(), options, user);
}

SectorCounts CountsOf(const nlohmann::json& r) {
  return {r.value("okSectors", uint64_t{0}), r.value("overwrittenSectors", uint64_t{0}),
          r.value("slightlyChangedSectors", uint64_t{0}), r.value("corruptedSectors", uint64_t{0}),
          r.value("aliasedOffsets", uint64_t{0})};
}

// A run whose reads came from the medium: it found what the medium holds, sector by sector.
// Exactly: mounted without access times, neither driver writes while a test file is read, so the
// medium holds after the run what the verify pass read. (With access times, ntfs-3g writes the
// file's MFT record back after the verify pass has read it; on a medium that wraps around, that
// changes 8 sectors of test data which the pass had found intact.)
void ExpectTheMediumFound(const FakeMedium& medium, const Fake& fake, const CliRun& run,
                          bool verifyOnly) {
  const std::optional<TestProgress> predicted = PredictVerify(medium, fake.sizeMB);
  ASSERT_TRUE(predicted);
  const bool damaged = predicted->okSectors < fake.sizeMB * kSectorsPerBlock;
  EXPECT_EQ(damaged, fake.realMB != 0);
  EXPECT_EQ(run.status, damaged ? kExitDamaged : kExitNoError) << run.text;
  EXPECT_EQ(run.result["outcome"], damaged ? "damaged" : "completed");
  EXPECT_EQ(run.result["readsFromMedium"], true);
  EXPECT_EQ(run.result["verifiedMB"], fake.sizeMB);
  EXPECT_EQ(CountsOf(run.result), CountsOf(*predicted));
  if (predicted->firstErrorSeen) {
    const FirstError& first = predicted->firstError;
    EXPECT_EQ(run.result["firstError"], nlohmann::json({{"offset", first.offset},
                                                        {"expected", first.expected},
                                                        {"found", first.found}}));
  } else {
    EXPECT_EQ(run.result["firstError"], nullptr);
  }
  EXPECT_EQ(Contains(run.text, kReportHeading), damaged) << run.text;
  EXPECT_EQ(Contains(run.text, Completion(verifyOnly)), !damaged) << run.text;
}

// A run as a user who cannot read the device: nothing found, and it says that proves nothing.
// Unless the system dropped some of the cached data (memory runs short while other tests run):
// then a damaged medium answers a read of it, and the damage is reported as such.
void ExpectUnproven(const Fake& fake, const CliRun& run, bool verifyOnly) {
  EXPECT_EQ(run.result["readsFromMedium"], false);
  EXPECT_TRUE(Contains(run.text, UnprovenNote(verifyOnly))) << run.text;
  EXPECT_FALSE(Contains(run.text, Completion(verifyOnly))) << run.text;
  if (fake.realMB != 0 && run.status == kExitDamaged) {
    EXPECT_EQ(run.result["outcome"], "damaged");
    EXPECT_TRUE(Contains(run.text, kReportHeading)) << run.text;
    return;
  }
  EXPECT_EQ(run.status, kExitUnproven) << run.text;
  EXPECT_EQ(run.result["outcome"], "unproven");
  EXPECT_TRUE(Contains(run.text, UnprovenResult(verifyOnly))) << run.text;
}

class FuseDriverMedium : public testing::TestWithParam<FileSystem> {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(GetParam()); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }

  static FakeMedium::Options OptionsFor(const Fake& fake, std::optional<UserIds> owner = {}) {
    return {.claimedMB = fake.claimedMB,
            .realMB = fake.realMB,
            .storage = fake.storage,
            .fileSystem = GetParam(),
            .owner = owner};
  }
};

// A medium that wraps around, under a kernel file system that notices, and the failure of the
// medium that kestrum-cli names at the head of its result.
struct KernelCase {
  FileSystem fileSystem;
  uint64_t claimedMB, realMB, sizeMB;
  const char* error;      // how the error text begins: this, the test file's name, ...
  const char* afterFile;  // ... and this
  nlohmann::json readsFromMedium;
  const char* errorKind;  // the error's kind in the JSON result
  int systemCode;
};

// How GoogleTest shows and names a parameter.
void PrintTo(const KernelCase& c, std::ostream* out) { *out << FakeMedium::Name(c.fileSystem); }

class KernelFileSystemMedium : public testing::TestWithParam<KernelCase> {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(GetParam().fileSystem); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
};

}  // namespace

// How GoogleTest shows and names a parameter (found beside FakeMedium, so outside the namespace
// above).
void PrintTo(FakeMedium::FileSystem fileSystem, std::ostream* out) {
  *out << FakeMedium::Name(fileSystem);
}

TEST_P(FuseDriverMedium, AsRootTheVerifyPassFindsWhatTheMediumHolds) {
  for (const Fake& fake : FakesFor(GetParam())) {
    SCOPED_TRACE(fake.name);
    FakeMedium medium;
    ASSERT_TRUE(medium.Attach(OptionsFor(fake)));
    const CliRun run = RunCli(medium, {"--size", std::to_string(fake.sizeMB)});
    ExpectTheMediumFound(medium, fake, run, false);
  }
}

TEST_P(FuseDriverMedium, AUserWhoCannotReadTheDeviceIsNeverToldTheMediumIsFine) {
  // A build below a directory closed to others (a home directory, say) cannot serve this test.
  if (const ChildResult version = RunChild(KESTRUM_CLI, {"--version"}, false, {}, kNobody);
      version.status != 0) {
    GTEST_SKIP() << "user " << kNobody.uid << " cannot run " << KESTRUM_CLI << " (status "
                 << version.status << ") " << version.err;
  }
  for (const Fake& fake : FakesFor(GetParam())) {
    SCOPED_TRACE(fake.name);
    FakeMedium medium;
    ASSERT_TRUE(medium.Attach(OptionsFor(fake, kNobody)));
    ExpectUnproven(fake, RunCli(medium, {"--size", std::to_string(fake.sizeMB)}, kNobody), false);
    ExpectUnproven(fake, RunCli(medium, {"--verify-only"}, kNobody), true);
    // The system's cache still holds what was written; root reads past it.
    ExpectTheMediumFound(medium, fake, RunCli(medium, {"--verify-only"}), true);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FuseDriverMedium,
                         testing::Values(FileSystem::kExfat, FileSystem::kNtfs),
                         testing::PrintToStringParamName());

TEST_P(KernelFileSystemMedium, AMediumThatWrapsAroundNeverPasses) {
  const KernelCase& c = GetParam();
  FakeMedium medium;
  ASSERT_TRUE(
      medium.Attach({.claimedMB = c.claimedMB, .realMB = c.realMB, .fileSystem = c.fileSystem}));
  const CliRun run = RunCli(medium, {"--size", std::to_string(c.sizeMB)});
  EXPECT_EQ(run.status, kExitDamaged) << run.text;
  EXPECT_EQ(run.result["outcome"], "damaged");
  EXPECT_EQ(run.result["readsFromMedium"], c.readsFromMedium);
  ASSERT_TRUE(run.result["errorText"].is_string()) << run.text;
  const std::string start = c.error + medium.TestFile(1) + c.afterFile;
  EXPECT_EQ(run.result["errorText"].get<std::string>().rfind(start, 0), 0u)
      << run.result["errorText"];
  EXPECT_EQ(run.result["error"]["kind"], c.errorKind);
  EXPECT_EQ(run.result["error"]["file"], 1);
  EXPECT_EQ(run.result["error"]["systemCode"], c.systemCode);
  EXPECT_FALSE(Contains(run.text, "没有发现错误")) << run.text;
}

// FAT and exFAT hold names of 255 UTF-16 characters: a folder of 86 Chinese characters takes 258
// bytes there, more than a Linux file system's own names may, and is tested like any other.
TEST(FakeMediumCli, AFolderWhoseNameOnlyExfatHoldsIsTested) {
  if (std::string why = FakeMedium::WhyUnavailable(FileSystem::kExfat); !why.empty()) {
    GTEST_SKIP() << why;
  }
  FakeMedium medium;
  ASSERT_TRUE(medium.Attach({.claimedMB = 32, .fileSystem = FileSystem::kExfat}));
  std::string name;
  for (int i = 0; i < 86; ++i) name += "盘";
  const std::string folder = PathIn(medium.root(), name);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const CliJsonRun run = RunCliWithJson(KESTRUM_CLI, folder, {"--size", "2"});
  EXPECT_EQ(run.status, kExitNoError) << run.text;
  EXPECT_EQ(run.result["outcome"], "completed");
  EXPECT_EQ(std::filesystem::file_size(PathIn(folder, "1.kst")), 2u << 20);
}

// Unreadable data makes the medium damaged: kestrum-cli checks everything else, exits 1, and its
// JSON result counts the unreadable sectors, names the first and gives the read error's facts.
// A sound medium and a fake tested by one command, at the same time: each has its own result, in
// the order given, and the exit status is the worse, the fake's.
TEST(FakeMediumCli, TwoMediaAtOnceGiveTwoResultsAndTheStatusOfTheWorse) {
  if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  FakeMedium sound, fake;
  ASSERT_TRUE(sound.Attach({.claimedMB = 48}));
  ASSERT_TRUE(fake.Attach({.claimedMB = 48, .realMB = 16, .storage = Storage::kWrap}));
  const ChildResult run =
      RunChild(KESTRUM_CLI, {"--size", "32", "--json", "-", sound.root(), fake.root()});
  EXPECT_EQ(run.status, kExitDamaged) << run.err;
  const nlohmann::json r = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(r.is_array()) << run.out;
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0]["target"], sound.root());
  EXPECT_EQ(r[0]["outcome"], "completed");
  EXPECT_EQ(r[0]["okSectors"], 32 * kSectorsPerBlock);
  EXPECT_EQ(r[1]["target"], fake.root());
  EXPECT_EQ(r[1]["outcome"], "damaged");
  EXPECT_LT(r[1]["okSectors"].get<uint64_t>(), 32 * kSectorsPerBlock);
  EXPECT_LT(run.err.find("== " + sound.root() + " =="), run.err.find("== " + fake.root() + " =="));
}

TEST(FakeMediumCli, UnreadableSectorsAreCountedAndTheMediumIsDamaged) {
  if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  constexpr uint64_t MB = 1048576;
  constexpr uint64_t kFrom = 5 * MB + 4096, kTo = 7 * MB + 4096;  // offsets of the test data
  FakeMedium medium;
  ASSERT_TRUE(medium.Attach({.claimedMB = 32}));
  ASSERT_EQ(RunCli(medium, {"--size", "12"}).status, kExitNoError);
  std::string commands = "clear";
  for (const MediumRange& range : MediumRangesOf(medium, kFrom, kTo)) {
    commands += "\nread-error " + std::to_string(range.start) + " " + std::to_string(range.end);
  }
  ASSERT_TRUE(medium.Control(commands));

  const CliRun run = RunCli(medium, {"--verify-only"});
  EXPECT_EQ(run.status, kExitDamaged) << run.text;
  EXPECT_EQ(run.result["outcome"], "damaged");
  EXPECT_EQ(run.result["verifiedMB"], 12);
  EXPECT_EQ(run.result["unreadableSectors"], (kTo - kFrom) / 512);
  EXPECT_EQ(run.result["okSectors"], 12 * 2048 - (kTo - kFrom) / 512);
  EXPECT_EQ(run.result["firstUnreadableOffset"], kFrom);
  const nlohmann::json read = {
      {"kind", "read"}, {"file", 1}, {"offset", kFrom}, {"systemCode", EIO}};
  EXPECT_EQ(run.result["error"], read);
  EXPECT_TRUE(Contains(run.text, "2 MByte 无法读取 (4096 扇区en)")) << run.text;
  // The map puts them in their slices of a MByte.
  for (uint64_t i = 0; i < 12; ++i) {
    const uint64_t expected = i == 5 ? 2040 : i == 6 ? 2048 : i == 7 ? 8 : 0;
    EXPECT_EQ(run.result["map"][i]["unreadableSectors"], expected) << i;
  }
}

// The JSON result's map puts the damage where it lies on the medium: one that drops what lies past
// its real size loses every slice beyond it and none before; one that wraps around has lost its
// oldest data, and only that.
TEST(FakeMediumCli, TheMapPutsTheDamageWhereItLies) {
  if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  constexpr uint64_t kRealMB = 16, kSizeMB = 40;
  // The file system's own records lie before the test data: under 1 MByte of it.
  const struct {
    const char* name;
    Storage storage;
    uint64_t intactFromMB, intactToMB;  // slices wholly in this range hold intact data ...
    uint64_t notIntact;                 // ... but for this many sectors at most
    uint64_t lostFromMB, lostToMB;      // slices wholly in this range hold none
  } cases[] = {
      {"dropping writes", Storage::kDropReadZeros, 0, kRealMB - 1, 0, kRealMB, kSizeMB},
      // The records the file system writes again at the medium's start (40 KiB) overwrite the
      // test data that shares their place.
      {"wrapping around", Storage::kWrap, kSizeMB - kRealMB + 1, kSizeMB, 80, 0, kSizeMB - kRealMB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(medium.Attach({.claimedMB = 48, .realMB = kRealMB, .storage = c.storage}));
    const CliRun run = RunCli(medium, {"--size", std::to_string(kSizeMB)});
    EXPECT_EQ(run.status, kExitDamaged) << run.text;
    const nlohmann::json& map = run.result["map"];
    ASSERT_EQ(map.size(), kSizeMB);
    uint64_t overwritten = 0, overwrittenWhereLost = 0;
    for (uint64_t i = 0; i < kSizeMB; ++i) {
      const nlohmann::json& slice = map[i];
      SCOPED_TRACE(slice.dump());
      EXPECT_EQ(slice["startMB"], i);
      EXPECT_EQ(slice["sizeMB"], 1);
      EXPECT_GT(slice["writeBytesPerSecond"].get<uint64_t>(), 0u);
      EXPECT_GT(slice["readBytesPerSecond"].get<uint64_t>(), 0u);
      const uint64_t ok = slice["okSectors"];
      EXPECT_EQ(ok + slice["overwrittenSectors"].get<uint64_t>() +
                    slice["slightlyChangedSectors"].get<uint64_t>() +
                    slice["corruptedSectors"].get<uint64_t>(),
                2048u);
      if (i >= c.intactFromMB && i + 1 <= c.intactToMB) {
        EXPECT_GE(ok, 2048u - c.notIntact);
      }
      if (i >= c.lostFromMB && i + 1 <= c.lostToMB) {
        EXPECT_EQ(ok, 0u);
      }
      overwritten += slice["overwrittenSectors"].get<uint64_t>();
      if (i + 1 <= c.lostToMB && i + 1 > c.lostFromMB) {
        overwrittenWhereLost += slice["overwrittenSectors"].get<uint64_t>();
      }
    }
    EXPECT_EQ(overwritten, run.result["overwrittenSectors"]);
    EXPECT_EQ(overwrittenWhereLost, overwritten);
  }
}

// A medium that writes into a small fast cache and then crawls gets the mark of the fall where
// its cache ran full, in the JSON result and on the chart, which is well-formed SVG that renders.
TEST(FakeMediumCli, AFallOfTheWriteSpeedIsMarkedWhereItHappened) {
  if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  for (const char* tool : {"xmllint", "rsvg-convert"}) {
    if (FindProgram(tool).empty()) GTEST_SKIP() << tool << " missing";
  }
  constexpr uint64_t MB = 1048576;
  FakeMedium medium;
  ASSERT_TRUE(medium.Attach({.claimedMB = 64}));
  // The file system's records come first: the cache fills within the test data's 16th MByte.
  // Then it crawls at 2 MB/s, far below a fifth of the 20 MB/s of the start, which any build
  // reaches, even one slowed by a sanitizer. At that speed each write is of one MByte, whose
  // time the map holds.
  ASSERT_TRUE(medium.Control("rate " + std::to_string(20 * MB)));
  ASSERT_TRUE(medium.Control("slow-writes-after " + std::to_string(16 * MB) + " " +
                             std::to_string(2 * MB)));
  ScratchDir dir;
  const std::string svg = dir.File("map.svg");
  const CliRun run = RunCli(medium, {"--size", "24", "--map", svg});
  EXPECT_EQ(run.status, kExitNoError) << run.text;
  ASSERT_TRUE(run.result["writeSpeedFallAtMB"].is_number()) << run.result.dump();
  EXPECT_GE(run.result["writeSpeedFallAtMB"].get<uint64_t>(), 15u);
  EXPECT_LE(run.result["writeSpeedFallAtMB"].get<uint64_t>(), 16u);

  const CommandResult parsed = RunCommand({"xmllint", "--noout", svg});
  EXPECT_TRUE(parsed.succeeded) << parsed.output;
  const CommandResult rendered = RunCommand({"rsvg-convert", "-o", dir.File("map.png"), svg});
  EXPECT_TRUE(rendered.succeeded) << rendered.output;
  EXPECT_GT(std::filesystem::file_size(dir.File("map.png")), 1000u);
  std::ifstream file(svg);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(
      text.find("写入速度从 " + std::to_string(run.result["writeSpeedFallAtMB"].get<uint64_t>()) +
                " MByte 起持续低于开始时的五分之一"),
      std::string::npos);
}

// A medium that stops answering in the middle of a pass ends the run at once (exit 2), with the
// facts of that in the JSON result and no sector counted as unreadable; no text claims more than
// was checked.
TEST(FakeMediumCli, AMediumThatStopsAnsweringEndsTheRunSayingHowMuchWasChecked) {
  if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // A few KiB of the file system's own records beside the test data (fake_medium_test.cpp).
  constexpr uint64_t kRecords = 64 * 1024;
  constexpr uint64_t MB = 1048576;
  const struct {
    const char* name;
    uint64_t soundMB;  // written and verified before the medium is told to disconnect
    uint64_t disconnectAfter;
    std::vector<std::string> options;
    uint64_t checkedMB, sizeMB;  // what the run checked of its size before the error
  } cases[] = {
      {"a write", 0, 5 * MB + kRecords, {"--size", "12"}, 0, 12},
      {"a read", 8, 3 * MB + kRecords, {"--verify-only"}, 3, 8},
  };
  const nlohmann::json gone = {
      {"kind", "mediumGone"}, {"file", nullptr}, {"offset", nullptr}, {"systemCode", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMedium medium;
    ASSERT_TRUE(medium.Attach({.claimedMB = 32}));
    if (c.soundMB != 0) {
      ASSERT_EQ(RunCli(medium, {"--size", std::to_string(c.soundMB)}).status, kExitNoError);
    }
    ASSERT_TRUE(medium.Control("disconnect-after " + std::to_string(c.disconnectAfter)));
    const CliRun run = RunCli(medium, c.options);
    EXPECT_EQ(run.status, kExitError) << run.text;
    EXPECT_EQ(run.result["outcome"], "error");
    EXPECT_EQ(run.result["error"], gone) << run.result["errorText"];
    EXPECT_EQ(run.result["unreadableSectors"], 0);
    // Neither the warning nor any other text claims more than was checked.
    EXPECT_EQ(run.result["verifiedMB"], c.checkedMB);
    const std::string checked = std::to_string(c.checkedMB) + " MByte";
    EXPECT_TRUE(Contains(run.result["warningText"].get<std::string>(), "只测试了 " + checked + "("))
        << run.result["warningText"];
    EXPECT_TRUE(Contains(run.text, "只检查了 " + checked + " 的测试数据 (共 " +
                                       std::to_string(c.sizeMB) + " MByte)"))
        << run.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    WrapAround, KernelFileSystemMedium,
    testing::Values(
        // A write refused. Its allocation groups begin at each quarter of the medium, the third
        // at 160 MiB, stored at 64 MiB; test data written there overwrote that group's records,
        // and when the file reaches the group the file system refuses to allocate from it
        // (EUCLEAN). The verify pass checks what was written before.
        KernelCase{FileSystem::kXfs, 320, 96, 200, "无法写入文件 '", "', 偏移 0x", true, "write",
                   EUCLEAN},
        // Unreadable where test data that wrapped around overwrote blocks of the file written
        // before: it checksums file data (EIO). Which blocks those are depends on where it put
        // the data, and that on the size of the writes.
        KernelCase{FileSystem::kBtrfs, 128, 32, 40, "无法读取文件 '", "', 偏移 0x", true, "read",
                   EIO}),
    testing::PrintToStringParamName());
