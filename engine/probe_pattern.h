// What the quick probe writes: every 512-byte sector carries the run's nonce, its own byte
// position on the device, and 62 words drawn from both, so that no sector is all zeros or all
// 0xFF and a sector read back tells whether it is the one written there, the one written at
// another position (and which), or anything else. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kProbeSectorBytes = 512;

// A nonce for a new run: random, never 0 or all ones.
uint64_t NewProbeNonce();

// Fills `bytes` (a multiple of 512) of `data` with the sectors written at device byte
// `position` (a multiple of 512).
void FillProbeData(uint64_t nonce, uint64_t position, uint8_t* data, size_t bytes);

enum class ProbeSectorKind {
  kIntact,   // the sector written at its position
  kForeign,  // a whole sector written by this run at another position
  kOther,    // anything else: never written by this run, lost, torn or changed
};
struct ProbeSector {
  ProbeSectorKind kind;
  uint64_t writtenAt;  // kIntact, kForeign: the position the sector was written for
};

// Judges the 512 bytes read at `position`.
ProbeSector JudgeProbeSector(uint64_t nonce, uint64_t position, const uint8_t* sector);
