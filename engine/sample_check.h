// The sample check of the write pass: once a test file is complete, a small sample of the test
// data written so far is read back past every cache and its sectors are checked for the intact
// pattern, leaving the verify pass's counts alone. A medium that claims more than it stores must
// lose acknowledged data once more than its real size was written: the oldest data when it wraps
// around or keeps only what was written last wherever it went, the newest when it drops writes
// past its real size. So the sample reaches inwards from both ends of the data, a probe at every
// power of two, and spreads the rest of its probes over the whole, at new places every round, for
// file systems that do not lay data out in the order it was written.
// Worker thread, or the user-interface thread between runs: reads into TestSession.ioBuffer and
// composes names into TestSession.fileName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/session.h"
#include "engine/units.h"

// Small probes: a loss covers far more than one, and a file system that reads its medium through
// the system's cache reads ahead of every probe (exFAT through FUSE: 16 KiB for a probe of 4).
inline constexpr uint64_t kSampleProbeBytes = 4096;
inline constexpr size_t kSampleProbes = 128;  // 512 KiB a round: 0.05 % of a test file
// Probes reaching in from each end, the end itself included: deeper than any medium, leaving
// room for at least 40 spread ones.
inline constexpr size_t kSampleProbesFromEachEnd = 44;

struct SamplePlan {
  size_t count = 0;
  uint64_t offsets[kSampleProbes];  // absolute offsets of the probes' data, ascending
};

// The probes of sample round `round` over the first `writtenBytes` of test data.
// REQUIRES: writtenBytes is a nonzero multiple of kSampleProbeBytes.
SamplePlan PlanSample(uint64_t writtenBytes, uint64_t round);

enum class SampleResult {
  kIntact,    // every probe read back intact from the medium
  kLost,      // a sector of a probe was not intact, or a probe read back short
  kFailed,    // a test file could not be opened or a probe could not be read
  kUnproven,  // a cache this program cannot empty might answer: nothing was read
};

// What a sample read back. Where it could not be read (kFailed) or was not intact (kLost), the
// medium is asked before anything counts as lost (engine/failure.h): a medium that went away
// loses nothing.
struct SampleCheck {
  SampleResult result = SampleResult::kIntact;
  unsigned code = 0;                 // with kFailed: the system's code
  std::optional<ErrorReport> error;  // with kFailed: the open or read that failed, as a run ends
};

// Reads and checks the probes of `plan`, each test file opened once.
SampleCheck CheckSample(const SamplePlan& plan);

// Tests use this to act between the probes of a sample, as a medium pulled at that moment:
// `hook` is called with the index of each probe before it is read (before its test file is
// opened, where it is the file's first), and after the last with `probe` equal to `probes`, the
// count of the sample's probes. Empty: none.
using SampleHook = std::function<void(size_t probe, size_t probes)>;
void SetSampleHookForTesting(SampleHook hook);

// Whether the `bytes` (at most an MByte, a multiple of kSampleProbeBytes) of test data from
// `offset` on, within one test file, read back intact, from the medium where the file system
// allows it and from whatever cache answers where not: the end of the data an interrupted write
// left, which a run writes on after. Never kUnproven.
SampleCheck CheckTestData(uint64_t offset, uint64_t bytes);
