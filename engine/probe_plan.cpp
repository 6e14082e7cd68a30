#include "engine/probe_plan.h"

#include <algorithm>
#include <random>

namespace {

constexpr uint64_t kAlignment = 4096;

uint64_t AlignDown(uint64_t value) { return value / kAlignment * kAlignment; }

// A random multiple of 4096 in [first, last]; REQUIRES: first <= last, both multiples of it.
uint64_t RandomPlace(std::mt19937_64& random, uint64_t first, uint64_t last) {
  return first + std::uniform_int_distribution<uint64_t>(0, (last - first) / kAlignment)(random) *
                     kAlignment;
}

// `bytes` cut into pieces of at most kProbePieceBytes from `position` on.
void AddPieces(uint64_t position, uint64_t bytes, std::vector<ProbeRegion>* pieces) {
  for (uint64_t done = 0; done < bytes; done += kProbePieceBytes) {
    pieces->push_back({position + done, std::min(kProbePieceBytes, bytes - done)});
  }
}

}  // namespace

ProbePlan PlanProbe(uint64_t deviceBytes, uint64_t seed) {
  std::mt19937_64 random(seed);
  ProbePlan plan;
  const uint64_t usable = AlignDown(deviceBytes);
  // Small devices get fewer strata, each at least 16 blocks wide.
  const uint64_t strata = std::min(kProbeStrata, usable / (16 * kProbeBlockBytes));
  const uint64_t stratum = AlignDown(usable / strata);
  for (uint64_t i = strata; i-- > 0;) {
    const uint64_t first = i * stratum;
    const uint64_t end = i + 1 == strata ? usable : first + stratum;
    plan.blocks.push_back({RandomPlace(random, first, end - kProbeBlockBytes), kProbeBlockBytes});
  }
  plan.blockBytes = strata * kProbeBlockBytes;

  // The cache push: the start of the device between the blocks there, from the lowest up.
  const uint64_t pushEnd = AlignDown(std::min(kProbeCachePushBytes, usable / 4));
  uint64_t from = 0;
  for (auto block = plan.blocks.rbegin(); block != plan.blocks.rend() && from < pushEnd; ++block) {
    const uint64_t to = std::min(block->position, pushEnd);
    if (to > from) AddPieces(from, to - from, &plan.cachePush);
    from = std::max(from, block->position + block->bytes);
  }
  if (from < pushEnd) AddPieces(from, pushEnd - from, &plan.cachePush);
  for (const ProbeRegion& piece : plan.cachePush) plan.cachePushBytes += piece.bytes;

  // Listening windows of one piece each, in strata of the rest of the device.
  const uint64_t windows =
      std::max<uint64_t>(1, std::min(kProbeListeningBytes, (usable - pushEnd) / 4) /
                                kProbePieceBytes);
  const uint64_t span = AlignDown((usable - pushEnd) / windows);
  for (uint64_t i = 0; i < windows; ++i) {
    const uint64_t first = pushEnd + i * span;
    const uint64_t bytes = std::min(kProbePieceBytes, span);
    plan.listening.push_back({RandomPlace(random, first, first + span - bytes), bytes});
    plan.listeningBytes += bytes;
  }
  return plan;
}
