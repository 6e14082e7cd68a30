// The kernel's asynchronous reads on Linux: one io_uring per queue, with as many entries as
// reads in flight. A kernel without io_uring or without its plain reads (before 5.6), or a
// sandbox that refuses it, leaves the queue to its thread.
#include <liburing.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/transfer_queue.h"

namespace {

// How often a refused submission is tried again before the read waits for the next wait to go
// out, a millisecond apart: the kernel refuses for want of memory (EAGAIN) or while completions
// are still to be taken (EBUSY), both passing.
constexpr int kSubmitTries = 100;

class UringReads : public AsyncTransfers {
 public:
  explicit UringReads(int fd) : fd_(fd) {}
  ~UringReads() override {
    if (started_) io_uring_queue_exit(&ring_);
  }
  UringReads(const UringReads&) = delete;
  UringReads& operator=(const UringReads&) = delete;

  bool Start(unsigned depth) {
    started_ = io_uring_queue_init(depth, &ring_, 0) == 0;
    return started_ && ReadsSupported();
  }

  // Reads only: StartKernelReads serves read queues. Once the read is in the ring it is in
  // flight: a submission refused now is made again before the next wait.
  unsigned Submit(const TransferRequest& request) override {
    io_uring_sqe* entry = io_uring_get_sqe(&ring_);
    if (entry == nullptr) return EBUSY;  // never in the ring: nothing went out
    io_uring_prep_read(entry, fd_, request.buffer, static_cast<unsigned>(request.size),
                       request.position);
    io_uring_sqe_set_data64(entry, request.tag);
    SubmitWaiting();
    return 0;
  }

  TransferDone WaitForOne() override {
    // Reads still waiting in the ring go out first; where the kernel keeps refusing them, no
    // wait could end.
    if (unsigned error = SubmitWaiting()) return {kNoTransfer, 0, error};
    io_uring_cqe* completion = nullptr;
    int code;
    do {
      code = io_uring_wait_cqe(&ring_, &completion);
    } while (code == -EINTR);
    if (code < 0) return {kNoTransfer, 0, static_cast<unsigned>(-code)};
    const int res = completion->res;
    const TransferDone done{io_uring_cqe_get_data64(completion),
                            res > 0 ? static_cast<size_t>(res) : 0,
                            res < 0 ? static_cast<unsigned>(-res) : 0u};
    io_uring_cqe_seen(&ring_, completion);
    return done;
  }

 private:
  // Whether this kernel's io_uring has the plain read (5.6 on): where it cannot even tell, no.
  bool ReadsSupported() {
    io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
    const bool supported = probe != nullptr && io_uring_opcode_supported(probe, IORING_OP_READ);
    if (probe != nullptr) io_uring_free_probe(probe);
    return supported;
  }

  // Hands the reads waiting in the ring to the kernel, trying again while it refuses for a
  // passing reason. Returns 0 or the error of the last refusal.
  unsigned SubmitWaiting() {
    for (int tries = 0; io_uring_sq_ready(&ring_) > 0;) {
      const int submitted = io_uring_submit(&ring_);
      if (submitted > 0 || submitted == -EINTR) continue;
      const unsigned error = submitted == 0 ? EAGAIN : static_cast<unsigned>(-submitted);
      if ((error != EAGAIN && error != EBUSY) || ++tries == kSubmitTries) return error;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  }

  int fd_;
  io_uring ring_{};
  bool started_ = false;
};

}  // namespace

std::unique_ptr<AsyncTransfers> StartKernelReads(intptr_t handle, unsigned depth) {
  auto reads = std::make_unique<UringReads>(static_cast<int>(handle));
  if (!reads->Start(depth)) return nullptr;
  return reads;
}
