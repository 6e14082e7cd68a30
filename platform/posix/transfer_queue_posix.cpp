// The kernel's asynchronous reads on Linux: one io_uring per queue, with as many entries as
// reads in flight. A kernel without io_uring, or a sandbox that refuses it, leaves the queue to
// its thread.
#include <liburing.h>

#include <cerrno>

#include "platform/transfer_queue.h"

namespace {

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
    return started_;
  }

  // Reads only: StartKernelReads serves read queues.
  unsigned Submit(const TransferRequest& request) override {
    io_uring_sqe* entry = io_uring_get_sqe(&ring_);
    if (entry == nullptr) return EBUSY;
    io_uring_prep_read(entry, fd_, request.buffer, static_cast<unsigned>(request.size),
                       request.position);
    io_uring_sqe_set_data64(entry, request.tag);
    const int submitted = io_uring_submit(&ring_);
    return submitted == 1 ? 0 : submitted < 0 ? static_cast<unsigned>(-submitted) : EAGAIN;
  }

  TransferDone WaitForOne() override {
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
