// The free space that an all-free-space run is sized by, on ext4 media of its own: root fills
// the blocks the file system keeps for root too, a user only what statfs leaves to users, and a
// user with a disk quota no more than the quota lets it write. Each run must end cleanly, the
// kernel letting it write just what it planned. Root and loop devices; the quota cases also
// need a kernel that mounts ext4 with quotas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/quota.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_driver.h"
#include "engine/space.h"
#include "platform/posix/volume_limits_posix.h"
#include "tests/support/child_process.h"
#include "tests/support/cli_json.h"
#include "tests/support/loop_medium.h"
#include "tests/support/mount_tools.h"
#include "tests/support/sector_counts.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr uint64_t MB = 1048576;
constexpr uint64_t KiB = 1024;  // the unit of quota limits
constexpr int kExitNoError = 0;
constexpr int kExitRefused = 3;
const UserIds kNobody{65534, 65534};
const std::vector<unsigned> kOneNotification = {WM_TEST_NOTIFY};

// An ext4 with `reservePercent` % of its blocks kept for root, the target owned by `owner`.
Ext4Format Format(unsigned reservePercent, std::vector<std::string> mkfsOptions = {},
                  std::optional<UserIds> owner = std::nullopt) {
  Ext4Format format;
  format.reservePercent = reservePercent;
  format.mkfsOptions = std::move(mkfsOptions);
  format.owner = owner;
  return format;
}

// Why `user` cannot run kestrum-cli (a build below a directory closed to others, a home
// directory say), or empty.
std::string WhyCliCannotRunAs(const UserIds& user) {
  const ChildResult version = RunChild(KESTRUM_CLI, {"--version"}, false, {}, user);
  if (version.status == 0) return "";
  return "user " + std::to_string(user.uid) + " cannot run " + KESTRUM_CLI + " (status " +
         std::to_string(version.status) + ") " + version.err;
}

// A whole kestrum-cli run of all free space on `medium`, as `user` (root if none): it must plan
// `sizeMB` and test them all, cleanly; with nothing to write, it must refuse to start.
void ExpectCliRun(const LoopMedium& medium, const std::optional<UserIds>& user, uint64_t sizeMB) {
  const CliJsonRun run = RunCliWithJson(KESTRUM_CLI, medium.target(), {}, user);
  EXPECT_EQ(run.result["sizeMB"], sizeMB);
  if (sizeMB == 0) {
    EXPECT_EQ(run.status, kExitRefused) << run.text;
    EXPECT_EQ(run.result["errorText"], "数据量不能为0!");
    return;
  }
  EXPECT_EQ(run.status, kExitNoError) << run.text;
  EXPECT_EQ(run.result["outcome"], "completed");
  EXPECT_EQ(run.result["errorText"], nullptr) << run.text;
  EXPECT_EQ(run.result["verifiedMB"], sizeMB);
  EXPECT_EQ(run.result["okSectors"], sizeMB * kSectorsPerBlock);
}

// Quota `type` of `id` on the file system holding `path`, with `limits` (QIF_BLIMITS, QIF_BTIME)
// set from `quota` first when given. Returns 0 or the errno of the call that failed.
int Quota(const std::string& path, int type, uint32_t id, struct dqblk* quota,
          uint32_t limits = 0) {
  const Descriptor volume(path, O_PATH);
  if (volume.fd < 0) return errno;
  quota->dqb_valid = limits;
  if (limits != 0 && syscall(SYS_quotactl_fd, volume.fd, QCMD(Q_SETQUOTA, type), id, quota) != 0) {
    return errno;
  }
  return syscall(SYS_quotactl_fd, volume.fd, QCMD(Q_GETQUOTA, type), id, quota) == 0 ? 0 : errno;
}

using CallerSpace = LoopMediumTest;

}  // namespace

TEST_F(CallerSpace, RootFillsTheBlocksKeptForRoot) {
  const struct {
    const char* name;
    uint64_t mediumMB;
    std::vector<std::string> mkfsOptions;
  } cases[] = {
      {"blocks of 4 KiB", 64, {}},
      // The driver's own pool, which not even root may fill, counts in clusters.
      {"clusters of 64 KiB", 128, {"-O", "bigalloc", "-C", "65536"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopMedium medium;
    ASSERT_TRUE(medium.Attach("", c.mediumMB, Format(5, c.mkfsOptions)));
    ResetSession(medium.wideTarget());
    const uint64_t freeMB = FreeSpaceMB();
    // The 5 % kept for root (4 % after rounding), which statfs leaves out of the users' space.
    EXPECT_GE(freeMB, medium.FreeBytes() / MB + c.mediumMB / 25) << "the root reserve is left out";

    const RunOutcome outcome = RunWithWorker({});
    EXPECT_EQ(outcome.messages, kOneNotification);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.errorText, std::nullopt);
    EXPECT_EQ(outcome.sizeMB, freeMB) << "the medium filled up before the planned size";
    EXPECT_EQ(outcome.progress.writtenMB, freeMB);
    ExpectEverySectorOk(outcome.progress, freeMB);
    EXPECT_TRUE(outcome.progress.readsFromMedium);
    // Nothing root could still write was left untested.
    EXPECT_LT(StoreOneMByte(medium.root() + "/probe"), static_cast<ssize_t>(MB));
  }
}

TEST_F(CallerSpace, AUserFillsWhatStatfsLeavesToUsers) {
  if (std::string why = WhyCliCannotRunAs(kNobody); !why.empty()) GTEST_SKIP() << why;
  LoopMedium medium;
  ASSERT_TRUE(medium.Attach("", 64, Format(5, {}, kNobody)));
  ExpectCliRun(medium, kNobody, medium.FreeBytes() / MB);
}

// Free space this user may not write into is no space for its test: refused before the run.
TEST_F(CallerSpace, AUserWhoMayNotCreateFilesInTheDirectoryIsRefused) {
  if (std::string why = WhyCliCannotRunAs(kNobody); !why.empty()) GTEST_SKIP() << why;
  LoopMedium medium;
  ASSERT_TRUE(medium.Attach("", 64, Format(0, {}, kNobody)));
  ASSERT_EQ(chmod(medium.target().c_str(), 0555), 0);
  const CliJsonRun run = RunCliWithJson(KESTRUM_CLI, medium.target(), {}, kNobody);
  EXPECT_EQ(run.status, kExitRefused) << run.text;
  EXPECT_EQ(run.result["errorText"], "无法在此路径创建文件 (只读或无权限)");
  EXPECT_EQ(run.result["error"]["kind"], "notWritable");
  EXPECT_TRUE(std::filesystem::is_empty(medium.target()));
}

TEST_F(CallerSpace, AUserWithAQuotaFillsWhatItAllows) {
  if (std::string why = WhyCliCannotRunAs(kNobody); !why.empty()) GTEST_SKIP() << why;
  // Each limit lies this far above what its owner holds (the target directory's block), half a
  // MByte more than the 20 MByte a run may then write.
  constexpr uint64_t kMarginKiB = 20 * 1024 + 512;
  const int64_t now = time(nullptr);
  const struct {
    const char* name;
    int type;
    uint32_t id;
    std::optional<UserIds> runAs;  // none: root
    // A soft limit of 1 KiB, which the owner already passed, and the end of its grace time in
    // seconds from now; 0: no soft limit.
    int64_t softGraceLeft;
    std::optional<uint64_t> sizeMB;  // none: all the space statfs leaves to users
  } cases[] = {
      {"a user's hard limit", USRQUOTA, kNobody.uid, kNobody, 0, 20},
      {"the user's group's hard limit", GRPQUOTA, kNobody.gid, kNobody, 0, 20},
      // Writes past the soft limit succeed until the grace time is over.
      {"a soft limit passed, within its grace time", USRQUOTA, kNobody.uid, kNobody, 3600, 20},
      {"a soft limit passed, its grace time over", USRQUOTA, kNobody.uid, kNobody, -60, 0},
      // The kernel lets CAP_SYS_RESOURCE past every limit.
      {"root, with a limit set for uid 0", USRQUOTA, 0, std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopMedium medium;
    std::string refused;
    Ext4Format format = Format(0, {"-O", "quota"}, kNobody);
    format.mountRefusal = &refused;
    if (!medium.Attach("usrquota,grpquota", 64, format)) {
      if (refused.empty()) FAIL();
      GTEST_SKIP() << "this kernel mounts no ext4 with quotas (" << refused
                   << "); its quota formats may be left out (CONFIG_QFMT_V2)";
    }
    // The limit is set the way the system's own tools set it; a sandbox may forbid that, and
    // a kernel before 5.14 knows no quotactl_fd.
    struct dqblk quota = {};
    int error = Quota(medium.root(), c.type, c.id, &quota);
    if (error == 0) {
      quota.dqb_bhardlimit = quota.dqb_curspace / KiB + kMarginKiB;
      uint32_t limits = QIF_BLIMITS;
      if (c.softGraceLeft != 0) {
        quota.dqb_bsoftlimit = 1;
        quota.dqb_btime = static_cast<uint64_t>(now + c.softGraceLeft);
        limits |= QIF_BTIME;
      }
      error = Quota(medium.root(), c.type, c.id, &quota, limits);
    }
    if (error == EPERM || error == ENOSYS) GTEST_SKIP() << "quotactl_fd: " << ErrnoText(error);
    ASSERT_EQ(error, 0) << "setting a quota limit: " << ErrnoText(error);
    ExpectCliRun(medium, c.runAs, c.sizeMB.value_or(medium.FreeBytes() / MB));
  }
}

// Quota limits are counted in KiB, the space used in bytes; a grace time over turns the soft
// limit into a hard one.
TEST(QuotaRemainder, IsWhatTheKernelStillLetsTheOwnerWrite) {
  constexpr uint64_t kNow = 1700000000;
  const struct {
    const char* name;
    uint64_t hardKiB, softKiB, usedBytes, graceEnd;
    uint32_t valid;
    std::optional<uint64_t> remaining;
  } cases[] = {
      {"no limits", 0, 0, 4096, 0, QIF_ALL, std::nullopt},
      {"limits not reported", 1024, 0, 4096, 0, QIF_SPACE, std::nullopt},
      {"a hard limit", 1024, 0, 4096, 0, QIF_ALL, 1024 * KiB - 4096},
      {"a hard limit passed", 1024, 0, 2 * MB, 0, QIF_ALL, 0},
      {"a soft limit within its grace time", 1024, 512, 600 * KiB, kNow + 1, QIF_ALL, 424 * KiB},
      {"a soft limit, its grace time over", 1024, 512, 600 * KiB, kNow, QIF_ALL, 0},
      {"a soft limit alone, its grace time over", 0, 512, 600 * KiB, kNow - 1, QIF_ALL, 0},
      {"a soft limit alone, not passed", 0, 512, 4096, 0, QIF_ALL, std::nullopt},
      {"a limit beyond counting", UINT64_MAX / 512, 0, 4096, 0, QIF_ALL, std::nullopt},
  };
  for (const auto& c : cases) {
    struct dqblk quota = {};
    quota.dqb_bhardlimit = c.hardKiB;
    quota.dqb_bsoftlimit = c.softKiB;
    quota.dqb_curspace = c.usedBytes;
    quota.dqb_btime = c.graceEnd;
    quota.dqb_valid = c.valid;
    EXPECT_EQ(QuotaRemainder(quota, kNow), c.remaining) << c.name;
  }
}
