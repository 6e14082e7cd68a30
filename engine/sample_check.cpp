#include "engine/sample_check.h"

#include <algorithm>

#include "engine/kst_file_name.h"
#include "engine/pattern_kernels.h"
#include "engine/session.h"
#include "platform/file.h"

namespace {

// 2^32 divided by the golden ratio: successive rounds put the spread probes at places that fill
// the gaps between earlier ones.
constexpr uint64_t kGoldenStep = 2654435769;

uint64_t TestFileNumber(uint64_t offset) { return offset / TEST_FILE_SIZE + 1; }

// Reads the `bytes` of test data at absolute `offset` from its open test file and checks that
// every sector of them is intact.
bool ReadsIntact(File& file, uint64_t offset, uint64_t bytes) {
  Sector* const sectors = TestSession.ioBuffer->sectors;
  const size_t count = static_cast<size_t>(bytes / kSectorBytes);
  size_t bytesRead;
  return file.Seek(offset % TEST_FILE_SIZE) == 0 &&
         file.Read(sectors, static_cast<size_t>(bytes), &bytesRead) == 0 && bytesRead == bytes &&
         Kernels().intactPrefix(sectors, count, offset) == count;
}

// Opens the test file that holds absolute `offset` for reading. Returns false where it cannot.
bool OpenTestFileAt(File& file, uint64_t offset) {
  return ComposeTestFileName(TestFileNumber(offset)) &&
         file.Open(TestSession.fileName, File::Mode::kOpenExistingRead) == 0;
}

}  // namespace

SamplePlan PlanSample(uint64_t writtenBytes, uint64_t round) {
  SamplePlan plan;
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
  const uint64_t stratumProbes = writtenBytes / kSampleProbeBytes / spread;
  if (stratumProbes > 0) {
    const uint64_t phase = (round * kGoldenStep) & 0xFFFFFFFF;
    const uint64_t within = (stratumProbes * phase) >> 32;
    for (uint64_t j = 0; j < spread; ++j) add((j * stratumProbes + within) * kSampleProbeBytes);
  }
  std::sort(plan.offsets, plan.offsets + plan.count);
  plan.count =
      static_cast<size_t>(std::unique(plan.offsets, plan.offsets + plan.count) - plan.offsets);
  return plan;
}

SampleResult CheckSample(const SamplePlan& plan) {
  for (size_t i = 0; i < plan.count;) {
    const uint64_t number = TestFileNumber(plan.offsets[i]);
    File file;
    if (!OpenTestFileAt(file, plan.offsets[i])) return SampleResult::kLost;
    if (!file.ReadsFromMedium()) return SampleResult::kUnproven;
    for (; i < plan.count && TestFileNumber(plan.offsets[i]) == number; ++i) {
      if (!ReadsIntact(file, plan.offsets[i], kSampleProbeBytes)) return SampleResult::kLost;
    }
  }
  return SampleResult::kIntact;
}

bool TestDataReadsIntact(uint64_t offset, uint64_t bytes) {
  if (TestSession.ioBuffer == nullptr) return false;  // nothing to read into
  File file;
  return OpenTestFileAt(file, offset) && ReadsIntact(file, offset, bytes);
}
