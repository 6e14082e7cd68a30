#include "engine/sector_check.h"

#include <mutex>

#include "engine/engine_error.h"
#include "engine/pattern.h"
#include "engine/pattern_coefficients.h"
#include "engine/pattern_kernels.h"
#include "engine/session.h"

void CheckBlock(uint64_t offset) {
  CheckSectors(TestSession.ioBuffer->sectors, kSectorsPerBlock, offset);
}

void CheckSectors(const Sector* sectors, size_t count, uint64_t offset) {
  const PatternKernels& kernels = Kernels();
  // The sectors lie in one MByte, and so in one slice.
  SliceRecord& slice = TestSession.runMap.At(offset);
  for (size_t i = 0; i < count;) {
    // Intact sectors are found many at a time and counted together, under one taking of the
    // lock: a reader's copy sees the counts before them or after them, as it would have seen
    // them before or after any one sector. The rest go through the full classification.
    const size_t intact = kernels.intactPrefix(sectors + i, count - i, offset + kSectorBytes * i);
    if (intact != 0) {
      std::lock_guard<std::mutex> guard(TestSession.lock);
      TestSession.progress.okSectors += intact;
      slice.ok += intact;
    }
    i += intact;
    if (i < count) {
      CheckSector(&sectors[i], offset + kSectorBytes * i);
      ++i;
    }
  }
}

void CheckSector(const Sector* sector, uint64_t offset) {
  const int bits = CountBitErrors(sector, offset);
  TestProgress& progress = TestSession.progress;
  if (bits == 0) {
    std::lock_guard<std::mutex> guard(TestSession.lock);
    ++progress.okSectors;
    ++TestSession.runMap.At(offset).ok;
    return;
  }
  // The first error is always a word that differs from the sector's own pattern, whatever
  // the sector turns out to hold.
  RecordFirstDifference(sector, offset);
  // Intact data of another position names that position in its first word.
  const uint64_t origin = FromStoredWord(sector->words[0]);
  if (origin != offset && origin % kSectorBytes == 0 && CountBitErrors(sector, origin) == 0) {
    if (!TestSession.aliasMap.Insert(origin)) {
      PostEngineError({RunErrorKind::kOutOfMemory}, PickText(kOutOfMemoryText));
    }
    const uint64_t aliases = TestSession.aliasMap.Count();
    std::lock_guard<std::mutex> guard(TestSession.lock);
    ++progress.overwrittenSectors;
    ++TestSession.runMap.At(offset).overwritten;
    progress.aliasedOffsets = aliases;
    return;
  }
  std::lock_guard<std::mutex> guard(TestSession.lock);
  SliceRecord& slice = TestSession.runMap.At(offset);
  if (bits >= 8) {
    ++progress.corruptedSectors;
    ++slice.corrupted;
  } else {
    ++progress.slightlyChangedSectors;
    ++slice.slightlyChanged;
  }
}

int CountBitErrors(const Sector* sector, uint64_t seed) {
  return static_cast<int>(Kernels().bitErrors(sector, seed));
}

void RecordFirstDifference(const Sector* sector, uint64_t offset) {
  // Only the first differing word of the pass is ever recorded, and the worker, the only one
  // to set the flag, may read it without the lock: once set, no word needs a look.
  if (TestSession.progress.firstErrorSeen) return;
  const PatternCoefficients& c = kPatternCoefficients;
  for (size_t k = 0; k < kWordsPerSector; ++k) {
    const uint64_t expected = c.a[k] * offset + c.b[k];
    const uint64_t found = FromStoredWord(sector->words[k]);
    if (found != expected) return RecordFirstError(offset + 8 * k, expected, found);
  }
}

void RecordFirstError(uint64_t offset, uint64_t expected, uint64_t found) {
  std::lock_guard<std::mutex> guard(TestSession.lock);
  TestProgress& progress = TestSession.progress;
  if (!progress.firstErrorSeen) {
    progress.firstError = {offset, expected, found};
    progress.firstErrorSeen = true;
  }
}
