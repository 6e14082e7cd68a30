// What stands between a directory's files and their medium: the mount table read as the system
// writes it, and the judgement of directories this machine always has.
#include "platform/storage_layers.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <optional>
#include <sstream>

#include "platform/posix/storage_layers_posix.h"
#include "platform/text.h"
#include "tests/support/scratch_dir.h"

namespace {

// Lines as /proc/self/mountinfo writes them: optional fields before "-", blanks and backslashes
// in names escaped as octal.
const char kTable[] =
    "22 1 0:21 / /sys rw,relatime shared:7 - sysfs sysfs rw\n"
    "29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 29 8:17 / /media/user/My\\040Stick rw,nosuid shared:30 master:2 - fuseblk "
    "/dev/disk\\040one rw,user_id=0\n"
    "41 29 0:45 / /home/user/remote rw - fuse.sshfs user@host:/a\\134b rw\n"
    "garbage\n"
    "42 29 8:17 / /mnt/again rw - fuseblk /dev/sdb1 rw\n"
    "43 29 7:3 / /mnt/cut rw no-separator\n";

}  // namespace

// Each case reads the whole of kTable and looks up one device number. Only the type and the source
// are compared, so the mountPoint given in a case is never checked. makedev(8, 17) matches both
// the line with id 40 and the line with id 42, and the later one, /dev/sdb1, is expected. The
// "garbage" line sits before it, so a bad line is skipped without ending the search. The line with
// 7:3 has the device but no " - ", and gives nothing.
TEST(FindMount, ReadsTheTypeAndTheSourceOfTheMountWithTheDeviceNumber) {
  const struct {
    const char* name;
    dev_t device;
    std::optional<MountEntry> found;
  } cases[] = {
      {"a plain line", makedev(254, 0),
       MountEntry{.fileSystemType = "ext4", .source = "/dev/vda", .mountPoint = "/"}},
      {"escaped blanks and backslashes", makedev(0, 45),
       MountEntry{.fileSystemType = "fuse.sshfs",
                  .source = "user@host:/a\\b",
                  .mountPoint = "/home/user/remote"}},
      {"mounted twice: the last line", makedev(8, 17),
       MountEntry{.fileSystemType = "fuseblk", .source = "/dev/sdb1", .mountPoint = "/mnt/again"}},
      {"no such device", makedev(8, 18), std::nullopt},
      {"a line without its separator", makedev(7, 3), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // FindMount reads past its first match to find the last one, so each case gets a fresh stream
    // positioned at the start of the table.
    std::istringstream table(kTable);
    const std::optional<MountEntry> found = FindMount(table, c.device);
    // ASSERT_EQ ends the test on a mismatch here, so c.found is only dereferenced below when both
    // optionals hold a value.
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (!found) continue;
    EXPECT_EQ(found->fileSystemType, c.found->fileSystemType);
    EXPECT_EQ(found->source, c.found->source);
  }
}

// The test is skipped when WhyNoMemoryFileSystem gives a reason. A scratch directory on
// kMemoryFileSystem reports tmpfs, no block device and nothing in user space, so there is no
// medium to reach through it.
TEST(QueryStorageLayers, AMemoryFileSystemIsOutOfReach) {
  if (std::string why = WhyNoMemoryFileSystem(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir memory(kMemoryFileSystem);
  const StorageLayers layers = QueryStorageLayers(memory.widePath().c_str());
  EXPECT_EQ(layers.fileSystemType, "tmpfs");
  EXPECT_FALSE(layers.servedFromUserSpace);
  EXPECT_EQ(layers.blockDevice, "");
  EXPECT_EQ(layers.reach, MediumReach::kOutOfReach);
}

TEST(QueryStorageLayers, ADirectoryThatIsNotThereIsOutOfReach) {
  ScratchDir dir;
  // "gone" is never created, so the path names nothing. QueryStorageLayers reports an empty type
  // and out of reach rather than failing.
  const StorageLayers layers = QueryStorageLayers(WideFromUtf8(dir.File("gone")).c_str());
  EXPECT_EQ(layers.fileSystemType, "");
  EXPECT_EQ(layers.reach, MediumReach::kOutOfReach);
}
