/*
 * Turns the probe's read-back evidence into its figures. Blocks are sorted by position to find the
 * lowest one lost and the end of the intact run below it. Then, for up to four foreign finds, the
 * closest first, it asks `readSector` for sectors at whole divisors of their distance to narrow
 * the size the device wraps at. The estimate is the lower of that size and the intact end. A
 * failed read stops the search but keeps what was found so far.
 */
#include "engine/probe_estimate.h"

#include <algorithm>

namespace {

// 1 MiB is 2048 sectors; no smaller wrap size is tried.
constexpr uint64_t kSmallestWrapSectors = (1ull << 20) / kProbeSectorBytes;
constexpr size_t kFindsTried = 4;
// A cap on further reads, counted over all finds together.
constexpr size_t kMostReads = 4096;

// The divisors of `n` of at least `least`, ascending.
std::vector<uint64_t> DivisorsOf(uint64_t n, uint64_t least) {
  std::vector<uint64_t> low, high;
  // Trial division up to the square root, each d paired with n / d. For n = 12: low 1,2,3, high
  // 12,6,4; reversed high appended gives 1,2,3,4,6,12. The check against n / d keeps a square root
  // such as 4 of 16 from appearing twice.
  for (uint64_t d = 1; d * d <= n; ++d) {
    if (n % d != 0) continue;
    low.push_back(d);
    if (d != n / d) high.push_back(n / d);
  }
  std::vector<uint64_t> all(low);
  all.insert(all.end(), high.rbegin(), high.rend());
  // The list is ascending, so lower_bound cuts off exactly the divisors below `least`.
  all.erase(all.begin(), std::lower_bound(all.begin(), all.end(), least));
  return all;
}

}  // namespace

bool ProbeEvidence::FakeProved() const {
  return !foreign.empty() ||
         std::any_of(blocks.begin(), blocks.end(), [](const BlockReadBack& b) { return !b.intact; });
}

SizeEstimate EstimateRealSize(const ProbeEvidence& evidence, const SectorReader& readSector) {
  SizeEstimate estimate;
  std::vector<BlockReadBack> blocks = evidence.blocks;
  std::sort(blocks.begin(), blocks.end(),
            [](const BlockReadBack& a, const BlockReadBack& b) { return a.position < b.position; });
  // Stays 0 when the lowest block is already lost.
  uint64_t intactEnd = 0;
  for (const BlockReadBack& block : blocks) {
    if (!block.intact) {
      estimate.lossAtBytes = block.position;
      break;
    }
    intactEnd = block.position + block.bytes;
  }

  // The closest finds first: their distance has the fewest shares to try.
  std::vector<ForeignFind> finds = evidence.foreign;
  auto distance = [](const ForeignFind& f) {
    return f.readAt > f.writtenAt ? f.readAt - f.writtenAt : f.writtenAt - f.readAt;
  };
  std::sort(finds.begin(), finds.end(),
            [&](const ForeignFind& a, const ForeignFind& b) { return distance(a) < distance(b); });
  size_t reads = 0;
  for (size_t i = 0; i < std::min(kFindsTried, finds.size()); ++i) {
    const ForeignFind& find = finds[i];
    const uint64_t lower = std::min(find.readAt, find.writtenAt);
    const uint64_t sectors = distance(find) / kProbeSectorBytes;
    // Starts at the whole distance, which needs no read.
    uint64_t wrap = distance(find);  // the find itself shows that the device wraps after it
    for (uint64_t share : DivisorsOf(sectors, kSmallestWrapSectors)) {
      // Divisors come ascending, so once a share matches and sets `wrap`, the next share is at
      // least `wrap` and the loop ends: the smallest share found wins. For a 3 GiB distance with
      // the sector turning up 1 GiB above `lower`, wrap becomes 1 GiB.
      if (share == sectors || share * kProbeSectorBytes >= wrap || reads == kMostReads) break;
      ++reads;
      ProbeSector sector;
      if (unsigned error = readSector(lower + share * kProbeSectorBytes, &sector)) {
        estimate.systemCode = error;
        break;
      }
      // Intact and foreign sectors both carry `writtenAt`; finding the same sector here means this
      // place and `lower` are one place on the device.
      if (sector.kind != ProbeSectorKind::kOther && sector.writtenAt == find.writtenAt) {
        wrap = share * kProbeSectorBytes;
      }
    }
    // The smallest wrap over all finds tried is kept.
    if (!estimate.wrapBytes || wrap < *estimate.wrapBytes) estimate.wrapBytes = wrap;
    if (estimate.systemCode != 0) break;
  }
  estimate.realSizeBytes = intactEnd;
  if (estimate.wrapBytes) estimate.realSizeBytes = std::min(intactEnd, *estimate.wrapBytes);
  return estimate;
}
