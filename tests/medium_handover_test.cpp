// A medium taken over from udisks2 for the quick probe and given back, against a mock of it on a
// private system bus: its file system unmounted, the whole device handed over open exclusively,
// the file system mounted again with its files; and a refused authorization that leaves
// everything as it was.
#include "platform/medium_handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/device_use.h"
#include "platform/text.h"
#include "tests/support/dbus_mocks.h"
#include "tests/support/fake_medium.h"
#include "tests/support/mount_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

class MediumHandoverTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = FakeMedium::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
    if (std::string why = DbusMock::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(medium.Attach({.claimedMB = 64}));
    std::ofstream(medium.root() + "/photo.jpg") << "a photo";
  }

  bool Mounted() const { return QueryDeviceUse(medium.device(), {}).use == DeviceUse::kMounted; }
  std::string Photo(const std::string& root) const {
    std::ifstream file(root + "/photo.jpg");
    std::string text;
    std::getline(file, text);
    return text;
  }

  FakeMedium medium;
  ScratchDir scratch;
};

TEST_F(MediumHandoverTest, UnmountsHandsTheDeviceOverAndMountsItAgain) {
  const std::string again = scratch.File("again");
  MockUdisks udisks({.devices = {medium.device()}, .mountAt = again}, scratch.File("log"));
  ASSERT_TRUE(udisks.Ready());

  MediumHandover handover;
  BlockDevice device;
  const HandoverError taken = handover.Take(medium.device(), &device);
  ASSERT_FALSE(taken) << taken.message;
  EXPECT_FALSE(Mounted());
  ASSERT_TRUE(device.IsOpen());
  EXPECT_EQ(device.bytes(), 64u << 20);
  // Exclusively: nobody else opens it meanwhile.
  EXPECT_EQ(open(medium.device().c_str(), O_RDONLY | O_EXCL), -1);
  EXPECT_EQ(errno, EBUSY);
  // Read and written past the caches, each write on the device before it returns.
  void* sector = aligned_alloc(BlockDevice::kAlignment, BlockDevice::kAlignment);
  EXPECT_EQ(device.ReadAt(0, sector, BlockDevice::kAlignment), 0u);
  EXPECT_EQ(device.WriteAt(0, sector, BlockDevice::kAlignment), 0u);
  free(sector);
  EXPECT_EQ(device.Close(), 0u);

  const HandoverError given = handover.GiveBack();
  EXPECT_FALSE(given) << given.message;
  EXPECT_TRUE(Mounted());
  EXPECT_EQ(Photo(again), "a photo");
  EXPECT_EQ(handover.Relocated(WideFromUtf8(medium.root() + "/DCIM")),
            WideFromUtf8(again + "/DCIM"));
  EXPECT_EQ(handover.Relocated(L"/elsewhere/DCIM"), L"/elsewhere/DCIM");
  EXPECT_EQ(udisks.Calls(),
            (std::vector<std::string>{"ResolveDevice", "Unmount", "ResolveDevice", "OpenDevice",
                                      "Mount"}));
  // Where the fake medium keeps it, for its own end.
  Unmount(again);
  EXPECT_TRUE(RunCommand({"mount", medium.device(), medium.root()}).succeeded);
}

// Whether the user or the policy refused: the unmount, or the device after the unmount.
TEST_F(MediumHandoverTest, ARefusedAuthorizationLeavesTheMediumAsItWas) {
  const struct {
    const char* refuse;
    const char* error;
    std::vector<std::string> calls;
  } cases[] = {
      {"Unmount", "org.freedesktop.UDisks2.Error.NotAuthorized", {"ResolveDevice", "Unmount"}},
      {"OpenDevice",
       "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
       {"ResolveDevice", "Unmount", "ResolveDevice", "OpenDevice", "Mount"}},
      {"OpenDevice",
       "org.freedesktop.UDisks2.Error.NotAuthorizedDismissed",
       {"ResolveDevice", "Unmount", "ResolveDevice", "OpenDevice", "Mount"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.refuse) + " " + c.error);
    const std::string log = scratch.File(std::string("log-") + c.refuse + c.error);
    MockUdisks udisks({.devices = {medium.device()}, .refuse = c.refuse, .error = c.error}, log);
    ASSERT_TRUE(udisks.Ready());
    MediumHandover handover;
    BlockDevice device;
    const HandoverError taken = handover.Take(medium.device(), &device);
    EXPECT_EQ(taken.failure, HandoverFailure::kNotAuthorized);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(Mounted());
    EXPECT_EQ(Photo(medium.root()), "a photo");
    EXPECT_EQ(udisks.Calls(), c.calls);
  }
}

TEST_F(MediumHandoverTest, WithoutUdisksNothingIsTouched) {
  NoSystemBus none;
  MediumHandover handover;
  BlockDevice device;
  EXPECT_EQ(handover.Take(medium.device(), &device).failure, HandoverFailure::kNoService);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(Mounted());
}

}  // namespace
