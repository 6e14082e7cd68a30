// From what the quick probe read back to its verdict's figures: whether a fake was proved, where
// data came back from another place (wrap-around, and at what size), where it was lost, and a
// lower bound of the real size. Pure but for the further reads it asks of `readSector`; any
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/probe_pattern.h"

struct BlockReadBack {
  uint64_t position, bytes;
  bool intact;  // every sector read back as written
};
// A sector written for `writtenAt` found when reading `readAt`: both places are one on the
// device, which wraps around at a size that divides their distance.
struct ForeignFind {
  uint64_t readAt, writtenAt;
};

struct ProbeEvidence {
  std::vector<BlockReadBack> blocks;  // any order
  std::vector<ForeignFind> foreign;
  bool FakeProved() const;
};

struct SizeEstimate {
  uint64_t realSizeBytes = 0;          // every block below it read back intact
  std::optional<uint64_t> wrapBytes;   // the smallest distance after which the device wraps
  std::optional<uint64_t> lossAtBytes; // the lowest block that did not read back intact
  unsigned systemCode = 0;             // a further read that failed; the figures stand without it
};

// Reads the sector at `position` and judges it, as JudgeProbeSector does. Returns 0 or the error.
using SectorReader = std::function<unsigned(uint64_t position, ProbeSector* sector)>;

// REQUIRES: evidence.FakeProved(). Where data came back from another place, reads the places
// between at each whole share of that distance (1 MiB at least) for the same sector: the
// smallest at which it turns up is the size the device wraps at. The estimate is the lowest of
// that size and the end of the highest intact block below the lowest one that was not.
SizeEstimate EstimateRealSize(const ProbeEvidence& evidence, const SectorReader& readSector);
