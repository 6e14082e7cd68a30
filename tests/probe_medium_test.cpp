// kestrum-cli --probe on fake media as bare devices: each kind of fake found with a real-size
// estimate no larger than the real size, a sound device with a file system left as it was, the
// refusals, and a probe cut off in each of its phases (killed, or the device gone and back)
// whose journal kestrum-cli --restore puts back byte for byte. The fakes claim 16 GiB and hold
// their data in memory as far as it is written: alone, like the other large media.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "engine/probe_plan.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_medium.h"
#include "tests/support/mount_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Bytes in one MiB. Sizes in the fake cases are given in MiB and are multiplied by this to compare
// with byte counts in the JSON.
constexpr uint64_t MB = 1048576;
using Storage = FakeMedium::Storage;

// One kestrum-cli run: its exit status, its stdout parsed as JSON, and its stderr for failure
// messages.
struct ProbeRun {
  int status;
  nlohmann::json result;
  std::string err;
};

// A state directory of the test's own, so that journals are this test's alone.
class ProbeMediumTest : public testing::Test {
 protected:
  // Sets XDG_STATE_HOME with overwrite, so every kestrum-cli started by the test keeps its state
  // under state_. Journals looks for that state in the "kestrum" subdirectory.
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
  }
  // Unset so that no later test points at a scratch directory that has already been removed.
  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  // Lists every entry in the state directory's kestrum folder, not only files ending in .journal.
  // The list is empty when no run has created the folder yet.
  std::vector<std::string> Journals() const {
    std::vector<std::string> found;
    const std::string directory = state_.File("kestrum");
    if (!std::filesystem::exists(directory)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      found.push_back(entry.path().string());
    }
    return found;
  }

  ScratchDir state_;
};

// Asks for JSON on stdout ("-"). whileRunning gets the child's id while the probe runs, so a test
// can watch the medium and kill the probe midway.
ProbeRun Probe(const std::string& device,
               const std::function<void(ChildId)>& whileRunning = {}) {
  const ChildResult child =
      RunChild(KESTRUM_CLI, {"--json", "-", "--probe", device}, false, whileRunning);
  // Parsing without exceptions gives a discarded value when stdout is not JSON (for example after
  // a kill). Callers check is_discarded before they read fields.
  ProbeRun run{child.status, nlohmann::json::parse(child.out, nullptr, false), child.err};
  return run;
}

// Runs --restore on whatever journals the state directory holds. When text is given it receives
// stdout and then stderr, to explain a failing status.
int Restore(std::string* text = nullptr) {
  const ChildResult child = RunChild(KESTRUM_CLI, {"--restore"});
  if (text) *text = child.out + child.err;
  return child.status;
}

// A hash of every byte of the device, read past the cache.
uint64_t DeviceHash(const std::string& device) {
  // O_DIRECT reads past the page cache and needs an aligned buffer, hence aligned_alloc with
  // 4096-byte alignment and 4 MiB pieces.
  Descriptor file(device, O_RDONLY | O_DIRECT);
  constexpr size_t kPiece = 4 * MB;
  void* buffer = aligned_alloc(4096, kPiece);
  uint64_t hash = 0xCBF29CE484222325ULL;
  // Stops at the first read that returns 0 (end of device) or fails. Each word is mixed in by xor
  // and then multiply, so the hash depends on the order of the data as well as its values.
  for (off_t at = 0;; at += kPiece) {
    const ssize_t got = pread(file.fd, buffer, kPiece, at);
    if (got <= 0) break;
    const uint64_t* words = static_cast<const uint64_t*>(buffer);
    // Only whole 8-byte words of a read are hashed, so trailing bytes of a short final read are
    // left out.
    for (size_t i = 0; i < static_cast<size_t>(got) / 8; ++i) {
      hash = (hash ^ words[i]) * 0x100000001B3ULL;
    }
  }
  free(buffer);
  return hash;
}

// Fills the device with data of `seed`.
void FillDevice(const std::string& device, uint64_t bytes, uint64_t seed) {
  // Writes whole 4 MiB pieces of seeded random words from offset 0 while at < bytes, so the same
  // seed always gives the same contents. fsync pushes them to the device before the caller hashes
  // it.
  Descriptor file(device, O_WRONLY | O_DIRECT);
  constexpr size_t kPiece = 4 * MB;
  auto* buffer = static_cast<uint64_t*>(aligned_alloc(4096, kPiece));
  std::mt19937_64 random(seed);
  for (uint64_t at = 0; at < bytes; at += kPiece) {
    for (size_t i = 0; i < kPiece / 8; ++i) buffer[i] = random();
    ASSERT_EQ(pwrite(file.fd, buffer, kPiece, static_cast<off_t>(at)),
              static_cast<ssize_t>(kPiece));
  }
  free(buffer);
  fsync(file.fd);
}

// One kind of fake: realMB is how much it really keeps, storage is how it treats data beyond that,
// and cacheMB is the size of a cache in front of the flash (0 for none).
struct FakeCase {
  const char* name;
  uint64_t realMB;
  Storage storage;
  uint64_t cacheMB;
  bool mayLookSound;  // a fake that only a full write unmasks
};

// Each fake claims 16 GiB and is bare (no file system). The probe must report it as fakeFound with
// exit 1, unless the case may look sound. Every case must end restored, report the claimed size,
// and leave no journal.
TEST_F(ProbeMediumTest, FindsEachKindOfFakeAndEstimatesItsRealSizeFromBelow) {
  const uint64_t claimedMB = 16384;
  const FakeCase cases[] = {
      {"dropping writes, reading zeros", 1536, Storage::kDropReadZeros, 0, false},
      {"dropping writes, reading 0xFF", 1536, Storage::kDropReadOnes, 0, false},
      {"wrapping around at 1500 MiB", 1500, Storage::kWrap, 0, false},
      {"a cache of 256 MB before flash that drops writes", 2048, Storage::kDropReadZeros, 256,
       false},
      {"flash mapped on demand", 4096, Storage::kMappedOnDemand, 0, true},
  };
  for (const FakeCase& fake : cases) {
    SCOPED_TRACE(fake.name);
    FakeMedium medium;
    FakeMedium::Options options;
    options.claimedMB = claimedMB;
    options.realMB = fake.realMB;
    options.storage = fake.storage;
    options.cacheMB = fake.cacheMB;
    options.bare = true;
    ASSERT_TRUE(medium.Attach(options));
    const ProbeRun run = Probe(medium.device());
    ASSERT_FALSE(run.result.is_discarded()) << run.err;
    const std::string outcome = run.result["outcome"];
    const nlohmann::json& probe = run.result["probe"];
    // A fake mapped on demand may pass the probe. Then only the exit status 0 is checked, not an
    // estimate.
    if (fake.mayLookSound && outcome == "noEvidence") {
      EXPECT_EQ(run.status, 0);
    } else {
      EXPECT_EQ(outcome, "fakeFound") << run.result.dump(2);
      EXPECT_EQ(run.status, 1);
      // The estimate may fall short of the real size by at most 1 % of the claimed size. 16384 *
      // 1048576 / 100 = 171798691 bytes, so for 1536 MiB real the estimate must lie between
      // 1438814045 and 1610612736.
      const uint64_t estimate = probe["realSizeBytes"];
      EXPECT_LE(estimate, fake.realMB * MB);
      EXPECT_GE(estimate + claimedMB * MB / 100, fake.realMB * MB) << estimate;
      if (fake.storage == Storage::kWrap) {
        // For a medium that wraps, the reported wrap point must be exactly the real size.
        EXPECT_EQ(probe["wrapBytes"], fake.realMB * MB);
      }
    }
    EXPECT_TRUE(probe["restored"].get<bool>());
    EXPECT_EQ(probe["deviceBytes"], claimedMB * MB);
    EXPECT_TRUE(Journals().empty());
    // Printed per case to stdout. realSizeBytes is printed through dump because it may be null.
    std::printf("%s: %s, estimate %s, written %llu, read %llu bytes\n", fake.name, outcome.c_str(),
                probe["realSizeBytes"].dump().c_str(),
                static_cast<unsigned long long>(probe["bytesWritten"].get<uint64_t>()),
                static_cast<unsigned long long>(probe["bytesRead"].get<uint64_t>()));
  }
}

// A sound 1 GiB medium with a file system and eight files of random data. The sizes are 3 MiB plus
// a multiple of 4097, so files end part of the way into a sector. The medium is synced and
// unmounted before hashing and probing, since a mounted device is refused.
TEST_F(ProbeMediumTest, LeavesASoundDeviceWithFilesAsItWas) {
  FakeMedium medium;
  FakeMedium::Options options;
  options.claimedMB = 1024;
  ASSERT_TRUE(medium.Attach(options));
  std::mt19937_64 random(7);
  std::vector<std::string> contents;
  for (int i = 0; i < 8; ++i) {
    std::string content(3 * MB + static_cast<size_t>(i) * 4097, '\0');
    for (char& c : content) c = static_cast<char>(random());
    std::ofstream(medium.root() + "/file" + std::to_string(i), std::ios::binary) << content;
    contents.push_back(content);
  }
  sync();
  ASSERT_TRUE(medium.Unmount());
  const uint64_t before = DeviceHash(medium.device());

  const ProbeRun run = Probe(medium.device());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.result["outcome"], "noEvidence");
  EXPECT_TRUE(run.result["probe"]["restored"].get<bool>());
  // Where no fake is found, the real size is null rather than a number.
  EXPECT_EQ(run.result["probe"]["realSizeBytes"], nullptr);
  EXPECT_EQ(DeviceHash(medium.device()), before);
  EXPECT_TRUE(Journals().empty());

  // Beyond the device hash, each file is read back through the remounted file system and compared
  // whole.
  ASSERT_TRUE(medium.Mount());
  for (size_t i = 0; i < contents.size(); ++i) {
    std::ifstream file(medium.root() + "/file" + std::to_string(i), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_TRUE(content == contents[i]) << "file" << i;
  }
}

// A loop device of its own over an image file of `bytes`, partitioned or not.
class LoopImage {
 public:
  // Makes a sparse image of the given size. When partitioned, it writes one partition entry at
  // byte 446: the type byte at +4, the first sector (2048, which is 1 MiB) at +8, the sector count
  // at +12, and the 0x55 0xAA signature at bytes 510 and 511. For 128 MiB the count is 262144 -
  // 2048 = 260096.
  LoopImage(uint64_t bytes, bool partitioned) {
    const std::string image = dir_.File("image");
    std::ofstream(image).close();
    std::filesystem::resize_file(image, bytes);
    if (partitioned) {
      // A master boot record with one partition from 1 MiB to the end.
      uint8_t record[512] = {};
      const uint32_t first = 2048, sectors = static_cast<uint32_t>(bytes / 512) - first;
      record[446 + 4] = 0x83;
      memcpy(record + 446 + 8, &first, 4);
      memcpy(record + 446 + 12, &sectors, 4);
      record[510] = 0x55;
      record[511] = 0xAA;
      std::fstream(image, std::ios::in | std::ios::out | std::ios::binary)
          .write(reinterpret_cast<const char*>(record), sizeof record);
    }
    // losetup prints the loop device it chose. -P asks the kernel to scan partitions, and "--"
    // fills that argument's place when there are none. Only the first line of the output is kept.
    const CommandResult attached =
        RunCommand({"losetup", "--find", "--show", partitioned ? "-P" : "--", image});
    device_ = attached.output.substr(0, attached.output.find_first_of("\r\n"));
    // Where the kernel did not read the table itself.
    if (partitioned && !FindProgram("partx").empty()) RunCommand({"partx", "-a", device_});
  }
  // Detaches the loop device only if one was attached.
  ~LoopImage() {
    if (!device_.empty()) RunCommand({"losetup", "-d", device_});
  }
  const std::string& device() const { return device_; }
  // A node of its first partition, made here where no device manager makes one.
  std::string FirstPartition() const {
    // For /dev/loop3 this reads /sys/class/block/loop3p1/dev, which holds "major:minor". If that
    // cannot be read, it falls back to the usual /dev/loop3p1 path.
    const std::string name = device_.substr(device_.rfind('/') + 1);
    std::ifstream numbers("/sys/class/block/" + name + "p1/dev");
    unsigned major = 0, minor = 0;
    char colon;
    if (!(numbers >> major >> colon >> minor)) return device_ + "p1";
    const std::string node = dir_.File("p1");
    // The block node is made inside the scratch directory, so it goes away with dir_.
    mknod(node.c_str(), S_IFBLK | 0600, makedev(major, minor));
    return node;
  }

 private:
  // Declared before device_ so the image directory outlives the loop device, which the destructor
  // detaches first.
  ScratchDir dir_;
  std::string device_;
};

// The whole disk that holds /, where it is a block device.
std::string SystemDisk() {
  // A major number of 0 means / is not on a block device (for example an overlay or tmpfs), so
  // there is no system disk to refuse.
  struct stat root;
  if (stat("/", &root) != 0 || major(root.st_dev) == 0) return "";
  const std::string base =
      "/sys/dev/block/" + std::to_string(major(root.st_dev)) + ":" + std::to_string(minor(root.st_dev));
  // When / is on a partition, the whole disk is the parent directory in sysfs, so its uevent is
  // read instead. Its DEVNAME line gives the name under /dev.
  const std::string uevent =
      std::filesystem::exists(base + "/partition") ? base + "/../uevent" : base + "/uevent";
  std::ifstream lines(uevent);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("DEVNAME=", 0) == 0) return "/dev/" + line.substr(8);
  }
  return "";
}

// Each target must be refused with exit 3, outcome "refused", the given error kind and a message
// on stderr. The mounted medium must keep every byte, and no journal may appear.
TEST_F(ProbeMediumTest, RefusesWhatItMustNotTouchWithExit3) {
  FakeMedium mounted;
  ASSERT_TRUE(mounted.Attach({}));
  const uint64_t before = DeviceHash(mounted.device());
  LoopImage small(32 * MB, false);
  LoopImage partitioned(128 * MB, true);
  struct Refusal {
    std::string device, kind;
  };
  std::vector<Refusal> refusals = {{mounted.device(), "mounted"},
                                   {small.device(), "deviceTooSmall"},
                                   {partitioned.FirstPartition(), "partition"},
                                   {"/dev/kestrum-no-such-device", "deviceNotFound"},
                                   {state_.path(), "notDevice"}};
  if (const std::string system = SystemDisk(); !system.empty()) {
    refusals.push_back({system, "systemDisk"});
  }
  // btrfs numbers its files apart from any device: its mount is found by its source.
  FakeMedium btrfs;
  // btrfs is added only where the fake medium can make one. Otherwise the rest of the list still
  // runs.
  if (FakeMedium::WhyUnavailable(FakeMedium::FileSystem::kBtrfs).empty()) {
    ASSERT_TRUE(btrfs.Attach({.claimedMB = 256, .fileSystem = FakeMedium::FileSystem::kBtrfs}));
    refusals.push_back({btrfs.device(), "mounted"});
  }
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.device);
    const ProbeRun run = Probe(refusal.device);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.result["outcome"], "refused");
    EXPECT_EQ(run.result["error"]["kind"], refusal.kind);
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(DeviceHash(mounted.device()), before);
  EXPECT_TRUE(Journals().empty());
}

// A bare sound medium of 512 MiB full of data, probed until `cut` cuts the probe off.
struct Cut {
  // Name of the phase in which the probe is cut off, shown in the scoped trace.
  const char* phase;
  std::string command;  // armed on the fake medium before the probe
  bool kill;            // kill kestrum-cli once the medium stalls; else the command ends it
};

// journaled is the plan's block plus cache-push bytes for a 512 MiB device, used as the byte count
// at which a cut takes effect. Each cut fills the device, arms the medium, probes, and then
// requires exactly one journal that --restore turns back into the same hash.
TEST_F(ProbeMediumTest, PutsBackAProbeCutOffInEachPhase) {
  const uint64_t bytes = 512 * MB;
  const ProbePlan plan = PlanProbe(bytes, 1);
  const uint64_t journaled = plan.blockBytes + plan.cachePushBytes;
  const std::vector<Cut> cuts = {
      {"journal written", "stall-after written 0 2000", true},
      {"writing", "stall-after written " + std::to_string(8 * MB) + " 2000", true},
      {"reading back", "stall-after read " + std::to_string(journaled + 4 * MB) + " 2000", true},
      {"restoring", "stall-after written " + std::to_string(journaled) + " 2000", true},
      {"device gone while writing", "disconnect-after " + std::to_string(journaled + 16 * MB),
       false},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.phase);
    FakeMedium medium;
    FakeMedium::Options options;
    options.claimedMB = bytes / MB;
    options.bare = true;
    ASSERT_TRUE(medium.Attach(options));
    FillDevice(medium.device(), bytes, 11);
    const uint64_t before = DeviceHash(medium.device());
    ASSERT_TRUE(medium.Control(cut.command));
    bool journalSeen = false;
    // Polls the helper log for "stalling" for up to 6000 * 10 ms = 60 s. It records whether a
    // journal exists at that moment and then kills the probe.
    const ProbeRun run = Probe(medium.device(), [&](ChildId child) {
      if (!cut.kill) return;
      for (int waited = 0; waited < 6000; ++waited) {
        if (medium.HelperLog().find("stalling") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      journalSeen = !Journals().empty();
      KillChild(child);
    });
    if (cut.kill) {
      // A SIGKILL shows as 128 + 9. The 2500 ms wait outlasts the 2000 given in each stall
      // command, so the medium answers again before --restore runs.
      EXPECT_EQ(run.status, 128 + SIGKILL);
      EXPECT_TRUE(journalSeen);
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the stall ends
    } else {
      // With the device gone the probe ends with exit 2, outcome "error" and restored false.
      // --restore also gives 2 and keeps the journal until the medium is reconnected.
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_EQ(run.result["outcome"], "error");
      EXPECT_FALSE(run.result["probe"]["restored"].get<bool>());
      std::string text;
      EXPECT_EQ(Restore(&text), 2) << text;  // still gone: the journal is kept
      ASSERT_TRUE(medium.Control("reconnect"));
    }
    // Both paths must leave exactly one journal, which a --restore with the device present applies
    // and then removes.
    ASSERT_EQ(Journals().size(), 1u);
    std::string text;
    EXPECT_EQ(Restore(&text), 0) << text;
    EXPECT_EQ(DeviceHash(medium.device()), before);
    EXPECT_TRUE(Journals().empty());
  }
}

// A probe killed during a 1000 ms stall after 4 MiB leaves a journal, and the wait of 1500 ms
// outlasts the stall. The device is then rewritten with other data. --restore must refuse it with
// exit 3, change no byte, and keep the journal.
TEST_F(ProbeMediumTest, RefusesAJournalThatDoesNotMatchTheDevice) {
  const uint64_t bytes = 256 * MB;
  FakeMedium medium;
  FakeMedium::Options options;
  options.claimedMB = bytes / MB;
  options.bare = true;
  ASSERT_TRUE(medium.Attach(options));
  ASSERT_TRUE(medium.Control("stall-after written " + std::to_string(4 * MB) + " 1000"));
  Probe(medium.device(), [&](ChildId child) {
    for (int waited = 0; waited < 6000; ++waited) {
      if (medium.HelperLog().find("stalling") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    KillChild(child);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(Journals().size(), 1u);
  // Another device now: written all over since.
  FillDevice(medium.device(), bytes, 23);
  const uint64_t other = DeviceHash(medium.device());
  std::string text;
  EXPECT_EQ(Restore(&text), 3) << text;
  EXPECT_EQ(DeviceHash(medium.device()), other);
  EXPECT_EQ(Journals().size(), 1u);
}

}  // namespace
