// The run recorded by position: for each slice of the test data, how long writing and reading it
// took and how many sectors of each class were found in it. Memory is fixed whatever the size:
// at most kMaxSlices slices of a whole number of MByte each, one slice a MByte for a run of at
// most that many MByte. The worker writes it under TestSession.lock; readers copy it whole
// (CopyRunMap).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kMaxSlices = 512;

struct SliceRecord {
  uint64_t writtenMB = 0;  // MByte of the slice written by the write pass
  int64_t writeTicks = 0;  // counter ticks they took
  uint64_t readMB = 0;     // MByte of the slice checked by the latest verify pass
  int64_t readTicks = 0;   // counter ticks they took, the check included
  uint64_t ok = 0;
  uint64_t overwritten = 0;
  uint64_t slightlyChanged = 0;
  uint64_t corrupted = 0;
  uint64_t unreadable = 0;
};

struct RunMap {
  uint64_t sliceMB = 1;  // MByte a slice
  size_t slices = 0;     // the slices that cover the run's size
  std::array<SliceRecord, kMaxSlices> slice{};

  // Lays the slices out over a run of `sizeMB` MByte, all empty.
  void Plan(uint64_t sizeMB);
  // The slices that hold test data of a run of `sizeMB` MByte: fewer than planned once a run has
  // shrunk to what was written.
  size_t SlicesCovering(uint64_t sizeMB) const;
  // Empties what the write pass, or the verify pass, recorded.
  void ClearWrites();
  void ClearReads();
  // The slice that holds the byte at absolute `offset` of the test data (the last one for an
  // offset past the planned size, which a run never reaches).
  SliceRecord& At(uint64_t offset);
};
