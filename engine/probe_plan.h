// Where the quick probe reads and writes on a device of a given size, laid out before anything
// is touched. Pure computation; any thread.
//
// - Probe blocks, one in each of up to 2048 equal strata of the whole device at a random place
//   in it (never on a grid, which lands near, but never on, itself on a device that wraps
//   around at a size that is not a power of two). They are written with the pattern from the
//   highest down, so that on a device that wraps, every block below the real size is the last
//   written to its place and reads back intact, and a block above it loses its place to any
//   lower one written there later.
// - The cache push: the start of the device, up to 264 MiB of it around the probe blocks there,
//   rewritten with what it holds after the probe blocks, so that no controller cache of 256 MB
//   still holds them when they are read back. Nothing in it changes.
// - Listening windows, read after all writes and never written: a write above the real size of
//   a device that wraps turns up in them under its own address, at a place it was never written.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint64_t kProbeMinimumDeviceBytes = 64ull << 20;
inline constexpr uint64_t kProbeBlockBytes = 16384;
inline constexpr uint64_t kProbeStrata = 2048;
inline constexpr uint64_t kProbeCachePushBytes = 264ull << 20;  // past a cache of 256 MB
inline constexpr uint64_t kProbeListeningBytes = 256ull << 20;
inline constexpr uint64_t kProbePieceBytes = 1ull << 20;  // the largest transfer

struct ProbeRegion {
  uint64_t position;  // bytes on the device, a multiple of 4096
  uint64_t bytes;     // a multiple of 4096, at most kProbePieceBytes
};

struct ProbePlan {
  std::vector<ProbeRegion> blocks;     // in the order written: from the highest down
  std::vector<ProbeRegion> cachePush;  // rewritten after the blocks, in this order
  std::vector<ProbeRegion> listening;  // read after all writes
  uint64_t blockBytes = 0, cachePushBytes = 0, listeningBytes = 0;  // the sums
};

// REQUIRES: deviceBytes >= kProbeMinimumDeviceBytes. `seed` picks the places.
ProbePlan PlanProbe(uint64_t deviceBytes, uint64_t seed);
