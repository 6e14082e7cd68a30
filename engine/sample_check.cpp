/*
 * Reads back spread probes of the test data written so far and reports the first one that fails.
 * PlanSample fixes the ascending probe offsets. CheckSample opens each test file once and reads
 * its consecutive probes with ReadBack. CheckTestData reads one span the same way but skips the
 * medium check. Every read lands in TestSession.ioBuffer, and every name is composed in
 * TestSession.fileName.
 */
#include "engine/sample_check.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/kst_file_name.h"
#include "engine/pattern_kernels.h"
#include "engine/session.h"
#include "engine/test_file_errors.h"
#include "platform/file.h"

namespace {

SampleHook sampleHook;

// 2^32 divided by the golden ratio: successive rounds put the spread probes at places that fill
// the gaps between earlier ones.
constexpr uint64_t kGoldenStep = 2654435769;

uint64_t TestFileNumber(uint64_t offset) { return offset / TEST_FILE_SIZE + 1; }

// Reads the `bytes` of test data at absolute `offset` from its open test file (test file
// `number`) and checks that every sector of them is intact.
SampleCheck ReadBack(File& file, uint64_t number, uint64_t offset, uint64_t bytes) {
  Sector* const sectors = TestSession.ioBuffer->sectors;
  const size_t count = static_cast<size_t>(bytes / kSectorBytes);
  const uint64_t position = offset % TEST_FILE_SIZE;
  size_t bytesRead = 0;
  unsigned code = file.Seek(position);
  if (code == 0) code = file.Read(sectors, static_cast<size_t>(bytes), &bytesRead);
  if (code != 0) return {SampleResult::kFailed, code, ReadErrorReport(number, position, code)};
  // The pattern is seeded with the absolute offset, so data moved from another position also
  // counts as lost, as does a short read.
  if (bytesRead != bytes || Kernels().intactPrefix(sectors, count, offset) != count) {
    return {SampleResult::kLost, 0, std::nullopt};
  }
  return {};
}

// Opens the test file that holds absolute `offset` for reading.
SampleCheck OpenTestFileAt(File& file, uint64_t offset) {
  const uint64_t number = TestFileNumber(offset);
  // The code starts as a failure, so a name too long to compose is reported as a failed open.
  unsigned code = kErrorNameTooLong;
  if (ComposeTestFileName(number))
    code = file.Open(TestSession.fileName, File::Mode::kOpenExistingRead);
  if (code != 0) return {SampleResult::kFailed, code, OpenErrorReport(number, code)};
  return {};
}

}  // namespace

SamplePlan PlanSample(uint64_t writtenBytes, uint64_t round) {
  SamplePlan plan;
  // At most 2 + 2 * 43 end probes plus the spread that fills up to kSampleProbes are added, so
  // offsets never overflows.
  auto add = [&plan](uint64_t offset) { plan.offsets[plan.count++] = offset; };
  add(0);
  add(writtenBytes - kSampleProbeBytes);
  for (size_t k = 0; k + 1 < kSampleProbesFromEachEnd; ++k) {
    const uint64_t depth = kSampleProbeBytes << k;
    if (depth >= writtenBytes) break;
    add(depth);
    add(writtenBytes - kSampleProbeBytes - depth);
  }
  const uint64_t spread = kSampleProbes - plan.count;
  // Data too small to give each spread probe a stratum gets none: 64 KiB is only 16 probes for 118
  // spread places, so its plan is just the 10 end probes.
  const uint64_t stratumProbes = writtenBytes / kSampleProbeBytes / spread;
  if (stratumProbes > 0) {
    const uint64_t phase = (round * kGoldenStep) & 0xFFFFFFFF;
    // within lies in [0, stratumProbes), so each round puts its probe at the same place in every
    // stratum.
    const uint64_t within = (stratumProbes * phase) >> 32;
    for (uint64_t j = 0; j < spread; ++j) add((j * stratumProbes + within) * kSampleProbeBytes);
  }
  std::sort(plan.offsets, plan.offsets + plan.count);
  // Probes near both ends overlap on little data: 8 KiB gives 0, 4096, 4096, 0, which leaves 2.
  plan.count =
      static_cast<size_t>(std::unique(plan.offsets, plan.offsets + plan.count) - plan.offsets);
  return plan;
}

SampleCheck CheckSample(const SamplePlan& plan) {
  for (size_t i = 0; i < plan.count;) {
    const uint64_t number = TestFileNumber(plan.offsets[i]);
    if (sampleHook) sampleHook(i, plan.count);
    File file;
    if (SampleCheck opened = OpenTestFileAt(file, plan.offsets[i]);
        opened.result != SampleResult::kIntact) {
      return opened;
    }
    // Nothing has been read yet, so a file whose reads a cache might answer proves nothing.
    if (!file.ReadsFromMedium()) return {SampleResult::kUnproven, 0, std::nullopt};
    // Ascending offsets keep one file's probes together; i advances here, and the outer loop
    // reopens only at the next file.
    for (const size_t first = i; i < plan.count && TestFileNumber(plan.offsets[i]) == number; ++i) {
      if (sampleHook && i != first) sampleHook(i, plan.count);
      SampleCheck probe = ReadBack(file, number, plan.offsets[i], kSampleProbeBytes);
      if (probe.result != SampleResult::kIntact) return probe;
    }
  }
  if (sampleHook) sampleHook(plan.count, plan.count);
  return {};
}

void SetSampleHookForTesting(SampleHook hook) { sampleHook = std::move(hook); }

SampleCheck CheckTestData(uint64_t offset, uint64_t bytes) {
  // With no buffer the check fails like any other failed read, as an out-of-memory report.
  if (TestSession.ioBuffer == nullptr) {  // nothing to read into
    ErrorReport report{{RunErrorKind::kOutOfMemory}, {}};
    report.text.Set(PickText(kOutOfMemoryText));
    return {SampleResult::kFailed, kErrorOutOfMemory, report};
  }
  File file;
  SampleCheck opened = OpenTestFileAt(file, offset);
  if (opened.result != SampleResult::kIntact) return opened;
  // There is no ReadsFromMedium test here, so whatever cache answers is accepted.
  return ReadBack(file, TestFileNumber(offset), offset, bytes);
}
