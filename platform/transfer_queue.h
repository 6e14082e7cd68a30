// Transfers of one open test file with several in flight: whole blocks read into, or written
// from, the caller's buffers (page-aligned, as File::Read takes them) at given positions, and
// handed back in the order they were submitted, so that the caller checks or fills one block
// while the medium moves the next ones. A buffer belongs to the queue from its submission until
// its result is handed back, the file from the first submission until nothing is in flight.
// Reads go through io_uring on Linux, for a file whose transfers bypass the cache, several at
// the medium at once. Writes, and reads where io_uring is not to be had (through the cache, a
// kernel that refuses it or its reads, Windows), go through a TransferThread: one at a time and
// in order at the medium, as a file that grows with every write needs them
// (docs/performance.md); where no thread can be started, each is made when submitted.
// Each transfer is made as File::Read and File::WriteWhole make it. One thread uses a queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class File;

enum class TransferDirection { kRead, kWrite };

// One transfer asked for: `size` bytes between `buffer` and the file at `position`; `tag` comes
// back with its result.
struct TransferRequest {
  TransferDirection direction;
  void* buffer;
  size_t size;
  uint64_t position;
  uint64_t tag;
};

// The result of one transfer.
struct TransferDone {
  uint64_t tag;    // as submitted
  size_t bytes;    // moved; a read gets fewer only at the end of the file
  unsigned error;  // the system's error, or 0
  // The wait for it failed (`error` says why): whether and when it ends is unknown, and its
  // buffer may still be written to. Nothing more can be asked of the queue; the caller ends.
  bool lost = false;
};

// Transfers that may end in any order (the kernel's asynchronous reads, a TransferThread),
// each known by a tag of the queue's.
class AsyncTransfers {
 public:
  virtual ~AsyncTransfers() = default;
  // Starts a transfer. Returns 0 or the error that kept it from starting.
  virtual unsigned Submit(const TransferRequest& request) = 0;
  // Waits for any one transfer in flight to end. A wait that fails comes back with the tag
  // kNoTransfer and its error.
  virtual TransferDone WaitForOne() = 0;
  static constexpr uint64_t kNoTransfer = UINT64_MAX;
};

class TransferQueue {
 public:
  // Transfers of `file` in `direction` (it is open for that), up to `depth` in flight.
  TransferQueue(File& file, TransferDirection direction, unsigned depth);
  // Waits for every transfer still in flight: none outlives its buffer.
  ~TransferQueue();
  TransferQueue(const TransferQueue&) = delete;
  TransferQueue& operator=(const TransferQueue&) = delete;

  // The transfers that may be in flight at once: 1 where each is made when submitted.
  unsigned depth() const { return depth_; }
  // Transfers submitted whose results were not handed back yet.
  unsigned InFlight() const { return static_cast<unsigned>(transfers_.size()); }

  // Starts moving `size` bytes between `buffer` and the file at `position`; `tag` comes back
  // with the result. A transfer that cannot be started comes back failed, in its turn.
  // REQUIRES: InFlight() < depth().
  void Submit(void* buffer, size_t size, uint64_t position, uint64_t tag);
  // Waits for the oldest transfer in flight and hands back its result. A read the kernel cut
  // short is made again whole, so that it ends as File::Read ends (in the error, or short at the
  // end of the file). REQUIRES: InFlight() > 0, and no result came back lost.
  TransferDone WaitForOldest();
  // Waits for every transfer in flight, their results dropped; after a lost one, for none.
  void Drain();

  enum class TestMode {
    kAsBuilt,
    kWithoutKernelReads,  // reads through the thread, as where the kernel refuses io_uring
    kOneAtATime,          // each made when submitted, as with a depth of 1
    kNewestFirst,         // each transfer made only when waited for, the newest first
    kWaitsFail,           // transfers start, and every wait for one fails
  };
  static void SetModeForTesting(TestMode mode);

 private:
  struct Transfer {
    TransferRequest request;           // with the caller's tag
    std::optional<TransferDone> done;  // set once it ended
  };
  File& file_;
  TransferDirection direction_;
  std::unique_ptr<AsyncTransfers> async_;  // none: each transfer made when submitted
  bool kernelReads_ = false;               // async_ are the kernel's reads, which may end short
  unsigned depth_;
  std::deque<Transfer> transfers_;  // in flight, the oldest first
  uint64_t oldestSequence_ = 0;     // the queue's tag of transfers_.front()
  unsigned asyncInFlight_ = 0;      // submitted to async_ and not ended
  bool lost_ = false;               // a wait failed: what is in flight can no longer be known

  TransferDone Settled(const Transfer& transfer, const TransferDone& done);
};

// A transfer made at once through `file`, as File::Read and File::WriteWhole make it.
TransferDone TransferNow(File& file, const TransferRequest& request);

// The kernel's asynchronous reads of the file behind `handle` (File::NativeHandle), up to
// `depth` in flight, or none where the system has none or refuses them. A read is in flight once
// it was handed to the kernel's queue, even where telling the kernel so must wait: it goes out
// with the next wait, or the wait fails.
std::unique_ptr<AsyncTransfers> StartKernelReads(intptr_t handle, unsigned depth);
