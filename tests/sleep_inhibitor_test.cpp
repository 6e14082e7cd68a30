/*
 * Tests whether SleepInhibitor holds a sleep lock for exactly its own lifetime. Elsewhere than
 * Windows, it checks against a mock logind on D-Bus, and also with no system bus at all. On
 * Windows it only checks that the lock is held.
 */
#include "platform/sleep_inhibitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include "tests/support/dbus_mocks.h"

TEST(SleepInhibitor, HoldsLogindsLockUntilItGoesAway) {
  if (std::string why = MockLogind::WhyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  MockLogind logind;
  ASSERT_TRUE(logind.Ready());
  // Kept in an optional so that reset() destroys the inhibitor mid-test and the mock can see its
  // lock go.
  std::optional<SleepInhibitor> awake;
  awake.emplace();
  EXPECT_TRUE(awake->Held());
  EXPECT_TRUE(logind.WaitForInhibitors({"sleep:idle Kestrum block"}));
  awake.reset();
  EXPECT_TRUE(logind.WaitForInhibitors({}));
}

TEST(SleepInhibitor, WithoutABusTheRunGoesOnUnheld) {
  // Made before the inhibitor so that the inhibitor finds no system bus.
  NoSystemBus none;
  const SleepInhibitor awake;
  EXPECT_FALSE(awake.Held());
}
#else
// Windows (and Wine) grant the execution state to any thread that asks.
TEST(SleepInhibitor, WindowsKeepsTheComputerAwake) {
  const SleepInhibitor awake;
  EXPECT_TRUE(awake.Held());
}
#endif
