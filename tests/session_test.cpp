/*
 * Checks the state of the shared test session before any run: its counter frequency, its flags and
 * counters at zero, no target, error, warning or run error, language 0, and an I/O buffer that is
 * allocated and 4096-byte aligned.
 */
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"

TEST(TestSession, StartsEmptyWithItsBufferAndTheCounterFrequency) {
  const TestProgress p = CopyProgress();
  EXPECT_EQ(p.perfFrequency, PerfFrequency());
  EXPECT_GE(p.perfFrequency, 1000000);  // a tick of a microsecond or less: nanoseconds on Linux
  EXPECT_FALSE(p.stopRequested || p.writeStarted || p.writing || p.verifyStarted || p.verifying ||
               p.firstErrorSeen);
  EXPECT_EQ(p.writtenMB + p.verifiedMB + p.progressTotalMB + p.okSectors + p.overwrittenSectors +
                p.slightlyChangedSectors + p.corruptedSectors + p.aliasedOffsets,
            0u);
  EXPECT_EQ(TestSession.sizeMB, 0u);
  EXPECT_FALSE(TestSession.targetPath.has_value());
  EXPECT_EQ(TestSession.errorText.Get(), nullptr);
  EXPECT_EQ(TestSession.runError, std::nullopt);
  EXPECT_EQ(CopyWarningText().Get(), nullptr);
  EXPECT_EQ(Language, 0);
  ASSERT_NE(TestSession.ioBuffer, nullptr);
  // The buffer's address must be a multiple of 4096.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(TestSession.ioBuffer) % 4096, 0u);
}
