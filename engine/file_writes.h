// The writes of one test file: each of several MByte of test data, gathered in one buffer and
// handed to the medium in one write, up to kWritesInFlight at once, and taken back in the order
// of the data. After a write that failed, the writes after it are let end and cut off with it,
// and its MBytes are written again one at a time, alone: the data then ends at the last MByte
// the medium took and the first failure is that of the first MByte it refused, exactly as with
// writes of one MByte. Worker thread, in the write pass.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/transfer_buffers.h"
#include "platform/transfer_queue.h"

class File;

class FileWrites {
 public:
  // Writes of `file`, open for writing, from the buffers of `buffers` (kWritesInFlight of
  // kLargestWriteMB MByte).
  FileWrites(File& file, TransferBuffers& buffers);

  bool Full() const { return queue_.InFlight() == queue_.depth(); }
  bool Empty() const { return queue_.InFlight() == 0; }

  // Fills the `mb` MByte of test data from absolute `offset` on and starts writing them at
  // `position` of the file. A buffer is filled again only once its write was taken.
  // REQUIRES: !Full(), 1 <= mb <= kLargestWriteMB.
  void Submit(uint64_t offset, uint64_t position, unsigned mb);

  struct Written {
    unsigned mb;     // the MByte the write held
    unsigned error;  // 0, or the system's error of the write
  };
  // Waits for the oldest write in flight. REQUIRES: !Empty().
  Written TakeOldest();

  // After the write just taken, at `position`, failed: lets the writes after it end and cuts the
  // file back to `position`. Returns 0 or the error of the cut.
  unsigned CutAt(uint64_t position);

  // Writes MByte `block` of the write just taken, at `position`, alone. Returns 0 or the error.
  unsigned WriteAlone(unsigned block, uint64_t position);

 private:
  struct Write {
    IoBuffer* blocks;
    unsigned mb;
  };
  File& file_;
  TransferQueue queue_;
  TransferBuffers& buffers_;
  uint64_t submitted_ = 0;    // writes submitted so far: which buffer the next one takes
  std::deque<Write> writes_;  // in flight, the oldest first
  Write taken_{nullptr, 0};   // the write taken last
};
