/*
 * Writes a test file several MByte at a time through a TransferQueue. It keeps a record of each
 * write in flight so that a failed one can be cut back and its MBytes written again one by one.
 */
#include "engine/file_writes.h"

#include "engine/pattern.h"
#include "engine/write_size.h"
#include "platform/file.h"

FileWrites::FileWrites(File& file, TransferBuffers& buffers)
    : file_(file), queue_(file, TransferDirection::kWrite, kWritesInFlight), buffers_(buffers) {}

void FileWrites::Submit(uint64_t offset, uint64_t position, unsigned mb) {
  // Each MByte of the buffer gets the pattern of its own offset: mb 3 at offset 8 MiB fills the
  // data of 8, 9 and 10 MiB.
  IoBuffer* const blocks = buffers_.ForTransfer(submitted_++);
  for (unsigned i = 0; i < mb; ++i) FillPattern(blocks[i], offset + i * kBytesPerMB);
  writes_.push_back({blocks, mb});
  queue_.Submit(blocks->sectors, mb * kBytesPerMB, position, position);
}

FileWrites::Written FileWrites::TakeOldest() {
  const TransferDone done = queue_.WaitForOldest();
  taken_ = writes_.front();
  writes_.pop_front();
  return {taken_.mb, done.error};
}

unsigned FileWrites::CutAt(uint64_t position) {
  // Every write in flight ends before the records are dropped and the file is cut, so none
  // completes after the cut.
  queue_.Drain();
  writes_.clear();
  return file_.CutAt(position);
}

unsigned FileWrites::WriteAlone(unsigned block, uint64_t position) {
  const TransferRequest write{TransferDirection::kWrite, taken_.blocks[block].sectors, kBytesPerMB,
                              position, 0};
  return TransferNow(file_, write).error;
}
