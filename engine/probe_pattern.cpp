/*
 * Builds and recognises the probe's sectors: 64 words each, the nonce, the sector's own position,
 * and 62 words from splitmix64 seeded by both. JudgeProbeSector rebuilds a sector from the
 * position stored in it and compares all 512 bytes. A whole sector moved elsewhere is therefore
 * still recognised, and says where it came from.
 */
#include "engine/probe_pattern.h"

#include <cstring>
#include <random>

namespace {

constexpr size_t kWords = kProbeSectorBytes / 8;

// splitmix64: a fast, well-mixed word from a counter.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// The words after the first two of the sector written at `position`.
void FillWords(uint64_t nonce, uint64_t position, uint64_t* words) {
  words[0] = nonce;
  words[1] = position;
  const uint64_t seed = Mix(nonce ^ Mix(position));
  // Each word mixes the seed with its index, so the words differ within a sector as well as
  // between positions.
  for (size_t i = 2; i < kWords; ++i) words[i] = Mix(seed + i);
}

uint64_t Load(const uint8_t* sector, size_t word) {
  uint64_t value;
  memcpy(&value, sector + word * 8, 8);
  return value;
}

}  // namespace

uint64_t NewProbeNonce() {
  std::random_device entropy;
  for (;;) {
    // Two draws are combined; 0 and all ones are drawn again so that the first word of a sector is
    // never all zeros or all 0xFF.
    const uint64_t nonce = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    if (nonce != 0 && nonce != ~uint64_t{0}) return nonce;
  }
}

void FillProbeData(uint64_t nonce, uint64_t position, uint8_t* data, size_t bytes) {
  uint64_t words[kWords];
  // Each 512-byte step is filled for its own position, `position + done`.
  for (size_t done = 0; done < bytes; done += kProbeSectorBytes) {
    FillWords(nonce, position + done, words);
    memcpy(data + done, words, kProbeSectorBytes);
  }
}

ProbeSector JudgeProbeSector(uint64_t nonce, uint64_t position, const uint8_t* sector) {
  // The nonce word rejects most other data before any sector is rebuilt.
  if (Load(sector, 0) != nonce) return {ProbeSectorKind::kOther, 0};
  const uint64_t writtenAt = Load(sector, 1);
  uint64_t words[kWords];
  FillWords(nonce, writtenAt, words);
  if (memcmp(words, sector, kProbeSectorBytes) != 0) return {ProbeSectorKind::kOther, 0};
  // For example, a sector read at 8192 whose second word is 4096 and whose rest matches is
  // foreign, written at 4096.
  return {writtenAt == position ? ProbeSectorKind::kIntact : ProbeSectorKind::kForeign, writtenAt};
}
