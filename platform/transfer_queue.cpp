#include "platform/transfer_queue.h"

#include <atomic>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/transfer_thread.h"

namespace {

std::atomic<TransferQueue::TestMode> modeForTesting{TransferQueue::TestMode::kAsBuilt};

// Transfers made only when one is waited for, the newest first: the order the kernel's may end
// in at its worst, for tests. A buffer is read or written only at that moment.
class NewestFirst : public AsyncTransfers {
 public:
  explicit NewestFirst(File& file) : file_(file) {}
  unsigned Submit(const TransferRequest& request) override {
    waiting_.push_back(request);
    return 0;
  }
  TransferDone WaitForOne() override {
    const TransferRequest newest = waiting_.back();
    waiting_.pop_back();
    return TransferNow(file_, newest);
  }

 private:
  File& file_;
  std::vector<TransferRequest> waiting_;
};

// How the transfers of a queue go: the kernel's reads (`*kernelReads`), a thread of their own, or
// none, each made when submitted (a depth below 2, or no thread to be had).
// Transfers that start, and whose every wait fails, as a kernel's may: for tests.
class FailingWaits : public AsyncTransfers {
 public:
  unsigned Submit(const TransferRequest&) override { return 0; }
  TransferDone WaitForOne() override { return {kNoTransfer, 0, kErrorIo}; }
};

std::unique_ptr<AsyncTransfers> AsyncTransfersFor(File& file, TransferDirection direction,
                                                  unsigned depth, bool* kernelReads) {
  switch (modeForTesting.load()) {
    case TransferQueue::TestMode::kOneAtATime:
      return nullptr;
    case TransferQueue::TestMode::kNewestFirst:
      return std::make_unique<NewestFirst>(file);
    case TransferQueue::TestMode::kWaitsFail:
      return std::make_unique<FailingWaits>();
    case TransferQueue::TestMode::kAsBuilt:
    case TransferQueue::TestMode::kWithoutKernelReads:
      break;
  }
  if (depth < 2) return nullptr;
  const bool kernelAllowed = modeForTesting != TransferQueue::TestMode::kWithoutKernelReads;
  if (direction == TransferDirection::kRead && kernelAllowed && file.BypassesCache()) {
    if (std::unique_ptr<AsyncTransfers> kernel = StartKernelReads(file.NativeHandle(), depth)) {
      *kernelReads = true;
      return kernel;
    }
  }
  try {
    return std::make_unique<TransferThread>(file);
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had: one transfer at a time
  }
}

}  // namespace

void TransferQueue::SetModeForTesting(TestMode mode) { modeForTesting = mode; }

TransferDone TransferNow(File& file, const TransferRequest& request) {
  TransferDone done{request.tag, 0, file.Seek(request.position)};
  if (done.error != 0) return done;
  if (request.direction == TransferDirection::kRead) {
    done.error = file.Read(request.buffer, request.size, &done.bytes);
  } else {
    done.error = file.WriteWhole(request.buffer, request.size);
    if (done.error == 0) done.bytes = request.size;
  }
  return done;
}

TransferQueue::TransferQueue(File& file, TransferDirection direction, unsigned depth)
    : file_(file),
      direction_(direction),
      async_(AsyncTransfersFor(file, direction, depth, &kernelReads_)),
      depth_(async_ ? depth : 1) {}

TransferQueue::~TransferQueue() { Drain(); }

void TransferQueue::Submit(void* buffer, size_t size, uint64_t position, uint64_t tag) {
  const TransferRequest request{direction_, buffer, size, position, tag};
  Transfer& transfer = transfers_.emplace_back(Transfer{request, {}});
  if (!async_) {
    transfer.done = TransferNow(file_, request);
    return;
  }
  TransferRequest sequenced = request;
  sequenced.tag = oldestSequence_ + transfers_.size() - 1;
  // One that cannot be started holds its place until its failure is handed back.
  if (unsigned error = async_->Submit(sequenced)) {
    transfer.done = TransferDone{tag, 0, error};
    return;
  }
  ++asyncInFlight_;
}

TransferDone TransferQueue::WaitForOldest() {
  while (!transfers_.front().done) {
    const TransferDone ended = async_->WaitForOne();
    if (ended.tag == AsyncTransfers::kNoTransfer) {
      // The wait itself failed: no transfer is known to have ended, so none is made up.
      lost_ = true;
      return TransferDone{transfers_.front().request.tag, 0, ended.error, true};
    }
    --asyncInFlight_;
    Transfer& transfer = transfers_[ended.tag - oldestSequence_];
    transfer.done = Settled(transfer, ended);
  }
  const TransferDone done = *transfers_.front().done;
  transfers_.pop_front();
  ++oldestSequence_;
  return done;
}

TransferDone TransferQueue::Settled(const Transfer& transfer, const TransferDone& ended) {
  const TransferRequest& request = transfer.request;
  const TransferDone done{request.tag, ended.bytes, ended.error};
  // The kernel's read may end short inside the file (one that failed partway); it is made again
  // whole with the file alone, so that it ends as File::Read ends it. A thread's transfers are
  // File's own already, and the file is the thread's while any is in flight.
  if (kernelReads_ && done.error == 0 && done.bytes != 0 && done.bytes < request.size) {
    return TransferNow(file_, request);
  }
  return done;
}

void TransferQueue::Drain() {
  while (asyncInFlight_ > 0 && !lost_) {
    if (async_->WaitForOne().tag == AsyncTransfers::kNoTransfer) {
      lost_ = true;
    } else {
      --asyncInFlight_;
    }
  }
  oldestSequence_ += transfers_.size();
  transfers_.clear();
}
