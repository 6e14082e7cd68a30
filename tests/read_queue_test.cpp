// Reads of a test file with several in flight: each comes back once, with its own tag and the
// data of its own position, whatever order they complete in; where the kernel refuses io_uring
// (or a test forces it), one at a time.
#include "platform/read_queue.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace

TEST(ReadQueue, EachReadComesBackOnceWithTheDataOfItsPosition) {
  ScratchDir dir;
  WritePatternFile(dir.File("1.kst"), 0, 6);
  for (bool oneAtATime : {false, true}) {
    SCOPED_TRACE(oneAtATime ? "one at a time" : "in flight");
    ReadQueue::ReadOneAtATimeForTesting(oneAtATime);
    File file;
    ASSERT_EQ(file.Open(WideFromUtf8(dir.File("1.kst")).c_str(), File::Mode::kOpenExistingRead),
              0u);
    Blocks blocks(kDepth);
    ReadQueue queue(file, kDepth);
    if (oneAtATime) {
      EXPECT_EQ(queue.depth(), 1u);
    }
    // Blocks 5, 3, 1 and one past the end, with up to the queue's depth in flight.
    const uint64_t positions[] = {5 * MB, 3 * MB, MB, 6 * MB};
    std::set<uint64_t> tags;
    for (unsigned i = 0; i < 4; ++i) {
      if (queue.InFlight() == queue.depth()) {
        const ReadQueue::Done done = queue.WaitForOne();
        tags.insert(done.tag);
      }
      queue.Submit(blocks.Block(i), MB, positions[i], i);
    }
    while (queue.InFlight() > 0) {
      const ReadQueue::Done done = queue.WaitForOne();
      EXPECT_EQ(done.error, 0u);
      EXPECT_EQ(done.bytes, done.tag == 3 ? 0u : MB);  // past the end: nothing
      if (done.tag != 3) {
        EXPECT_EQ(blocks.Block(done.tag)[0], PatternWordAt(positions[done.tag], 0));
        EXPECT_EQ(blocks.Block(done.tag)[MB / 8 - 1],
                  PatternWordAt(positions[done.tag] + MB - 512, 63));
      }
      EXPECT_TRUE(tags.insert(done.tag).second) << "tag " << done.tag << " twice";
    }
    EXPECT_EQ(tags.size(), 4u);
  }
  ReadQueue::ReadOneAtATimeForTesting(false);
}

// Where the kernel allows io_uring, reads really are in flight together.
TEST(ReadQueue, KeepsSeveralReadsInFlightWhereTheKernelAllows) {
  ScratchDir dir;
  WritePatternFile(dir.File("1.kst"), 0, 1);
  File file;
  ASSERT_EQ(file.Open(WideFromUtf8(dir.File("1.kst")).c_str(), File::Mode::kOpenExistingRead), 0u);
  ReadQueue queue(file, kDepth);
#ifdef _WIN32
  EXPECT_EQ(queue.depth(), 1u);
#else
  if (queue.depth() == 1) GTEST_SKIP() << "the kernel refuses io_uring here";
  EXPECT_EQ(queue.depth(), kDepth);
#endif
}
