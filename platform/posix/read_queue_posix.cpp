// The kernel's asynchronous reads on Linux: one io_uring per queue, with as many entries as
// reads in flight. A kernel without io_uring, or a sandbox that refuses it, leaves the queue to
// read one block at a time.
#include <liburing.h>

#include <cerrno>

#include "platform/read_queue.h"

namespace {

class UringReads : public AsyncReads {
 public:
  UringReads(int fd, io_uring ring) : fd_(fd), ring_(ring) {}
  ~UringReads() override { io_uring_queue_exit(&ring_); }

  unsigned Submit(void* buffer, size_t size, uint64_t position, uint64_t tag) override {
    io_uring_sqe* entry = io_uring_get_sqe(&ring_);
    if (entry == nullptr) return EBUSY;
    io_uring_prep_read(entry, fd_, buffer, static_cast<unsigned>(size), position);
    io_uring_sqe_set_data64(entry, tag);
    const int submitted = io_uring_submit(&ring_);
    return submitted == 1 ? 0 : submitted < 0 ? static_cast<unsigned>(-submitted) : EAGAIN;
  }

  Done WaitForOne() override {
    io_uring_cqe* completion = nullptr;
    int code;
    do {
      code = io_uring_wait_cqe(&ring_, &completion);
    } while (code == -EINTR);
    if (code < 0) return {0, 0, static_cast<unsigned>(-code)};  // REQUIRES ruled this out
    const Done done{io_uring_cqe_get_data64(completion),
                    completion->res > 0 ? static_cast<size_t>(completion->res) : 0,
                    completion->res < 0 ? static_cast<unsigned>(-completion->res) : 0u};
    io_uring_cqe_seen(&ring_, completion);
    return done;
  }

 private:
  int fd_;
  io_uring ring_;
};

}  // namespace

std::unique_ptr<AsyncReads> StartAsyncReads(intptr_t handle, unsigned depth) {
  io_uring ring;
  if (io_uring_queue_init(depth, &ring, 0) != 0) return nullptr;
  return std::make_unique<UringReads>(static_cast<int>(handle), ring);
}
