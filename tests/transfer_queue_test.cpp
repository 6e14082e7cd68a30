// Transfers of a test file with several in flight: each comes back once, in the order it was
// submitted, with the data of its own position, whatever order the transfers end in; where the
// kernel refuses io_uring (or a test forces it), one at a time.
#include "platform/transfer_queue.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/page_memory.h"
#include "platform/text.h"
#include "tests/support/pattern_files.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr uint64_t MB = 1048576;
constexpr unsigned kDepth = 4;

// Pages for `count` blocks of one MiB, freed with the object.
class Blocks {
 public:
  explicit Blocks(unsigned count) : count_(count), pages_(AllocatePages(count * MB)) {}
  ~Blocks() { FreePages(pages_, count_ * MB); }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  uint64_t* Block(unsigned i) { return static_cast<uint64_t*>(pages_) + i * (MB / 8); }

 private:
  unsigned count_;
  void* pages_;
};

constexpr TransferQueue::TestMode kModes[] = {
    TransferQueue::TestMode::kAsBuilt, TransferQueue::TestMode::kWithoutKernelReads,
    TransferQueue::TestMode::kOneAtATime, TransferQueue::TestMode::kNewestFirst};

const char* Name(TransferQueue::TestMode mode) {
  switch (mode) {
    case TransferQueue::TestMode::kAsBuilt:
      return "as built";
    case TransferQueue::TestMode::kWithoutKernelReads:
      return "without the kernel's reads";
    case TransferQueue::TestMode::kOneAtATime:
      return "one at a time";
    case TransferQueue::TestMode::kNewestFirst:
      return "newest first";
    case TransferQueue::TestMode::kWaitsFail:
      return "waits fail";
  }
  return "";
}

class Transfers : public ::testing::Test {
 protected:
  ~Transfers() override { TransferQueue::SetModeForTesting(TransferQueue::TestMode::kAsBuilt); }
  ScratchDir dir_;
};

}  // namespace

TEST_F(Transfers, ReadsComeBackInTheirOrderWithTheDataOfTheirPositions) {
  WritePatternFile(dir_.File("1.kst"), 0, 6);
  for (TransferQueue::TestMode mode : kModes) {
    SCOPED_TRACE(Name(mode));
    TransferQueue::SetModeForTesting(mode);
    File file;
    ASSERT_EQ(file.Open(WideFromUtf8(dir_.File("1.kst")).c_str(), File::Mode::kOpenExistingRead),
              0u);
    Blocks blocks(kDepth);
    TransferQueue queue(file, TransferDirection::kRead, kDepth);
    if (mode == TransferQueue::TestMode::kOneAtATime) {
      EXPECT_EQ(queue.depth(), 1u);
    }
    // Blocks 5, 3, 1 and one past the end, with up to the queue's depth in flight.
    const uint64_t positions[] = {5 * MB, 3 * MB, MB, 6 * MB};
    uint64_t next = 0;  // the tag the next result must carry
    auto take = [&] {
      const TransferDone done = queue.WaitForOldest();
      EXPECT_EQ(done.tag, next++);
      EXPECT_EQ(done.error, 0u);
      EXPECT_EQ(done.bytes, done.tag == 3 ? 0u : MB);  // past the end: nothing
      if (done.tag != 3) {
        const uint64_t* block = blocks.Block(static_cast<unsigned>(done.tag));
        EXPECT_EQ(block[0], PatternWordAt(positions[done.tag], 0));
        EXPECT_EQ(block[MB / 8 - 1], PatternWordAt(positions[done.tag] + MB - 512, 63));
      }
    };
    for (unsigned i = 0; i < 4; ++i) {
      if (queue.InFlight() == queue.depth()) take();
      queue.Submit(blocks.Block(i), MB, positions[i], i);
    }
    while (queue.InFlight() > 0) take();
    EXPECT_EQ(next, 4u);
  }
}

// Writes submitted out of the file's order, and dropped by Drain, all land where they were sent.
TEST_F(Transfers, WritesLandAtTheirPositionsWhateverOrderTheyEndIn) {
  for (TransferQueue::TestMode mode : kModes) {
    SCOPED_TRACE(Name(mode));
    TransferQueue::SetModeForTesting(mode);
    const std::string path = dir_.File(std::string(Name(mode)) + ".kst");
    File file;
    ASSERT_EQ(file.Open(WideFromUtf8(path).c_str(), File::Mode::kCreateNewReadWrite), 0u);
    Blocks blocks(kDepth);
    const unsigned order[] = {3, 0, 2, 1};  // the block of the file each buffer goes to
    for (unsigned i = 0; i < kDepth; ++i) {
      for (uint64_t w = 0; w < MB / 8; ++w) blocks.Block(i)[w] = order[i] * MB + w;
    }
    {
      TransferQueue queue(file, TransferDirection::kWrite, kDepth);
      for (unsigned i = 0; i < kDepth; ++i) {
        if (queue.InFlight() == queue.depth()) {
          const TransferDone done = queue.WaitForOldest();
          EXPECT_EQ(done.error, 0u);
          EXPECT_EQ(done.bytes, MB);
        }
        queue.Submit(blocks.Block(i), MB, order[i] * MB, i);
      }
      EXPECT_EQ(queue.WaitForOldest().error, 0u);
      queue.Drain();
      EXPECT_EQ(queue.InFlight(), 0u);
    }
    ASSERT_EQ(file.Close(), 0u);
    EXPECT_EQ(FileSize(path), kDepth * MB);
    for (uint64_t position : {0 * MB, MB - 8, 2 * MB + 4096, 4 * MB - 8}) {
      EXPECT_EQ(ReadWord(path, position), position / 8 % (MB / 8) + position / MB * MB) << position;
    }
  }
}

// A wait that fails makes up no result: the transfer comes back lost, and the queue waits for
// nothing more, since what is in flight can no longer be known.
TEST_F(Transfers, AFailedWaitIsNeverTakenForAResult) {
  WritePatternFile(dir_.File("1.kst"), 0, 2);
  TransferQueue::SetModeForTesting(TransferQueue::TestMode::kWaitsFail);
  File file;
  ASSERT_EQ(file.Open(WideFromUtf8(dir_.File("1.kst")).c_str(), File::Mode::kOpenExistingRead), 0u);
  Blocks blocks(2);
  TransferQueue queue(file, TransferDirection::kRead, 2);
  queue.Submit(blocks.Block(0), MB, 0, 7);
  queue.Submit(blocks.Block(1), MB, MB, 8);
  const TransferDone done = queue.WaitForOldest();
  EXPECT_TRUE(done.lost);
  EXPECT_EQ(done.tag, 7u);
  EXPECT_EQ(done.error, kErrorIo);
  EXPECT_EQ(done.bytes, 0u);
  queue.Drain();
  EXPECT_EQ(queue.InFlight(), 0u);
}

// Reads and writes alike keep several in flight: through io_uring, or through a thread of their
// own where that is not to be had.
TEST_F(Transfers, KeepSeveralInFlight) {
  WritePatternFile(dir_.File("1.kst"), 0, 1);
  File file;
  ASSERT_EQ(file.Open(WideFromUtf8(dir_.File("1.kst")).c_str(), File::Mode::kOpenExistingWrite),
            0u);
  for (TransferDirection direction : {TransferDirection::kRead, TransferDirection::kWrite}) {
    TransferQueue queue(file, direction, kDepth);
    EXPECT_EQ(queue.depth(), kDepth);
  }
}
