/*
 * A worker thread makes each submitted request with TransferNow, oldest first, and queues its
 * result for WaitForOne. One mutex guards both queues and the ending flag, and one condition
 * variable wakes both sides. Destruction sets ending_, and the thread still finishes whatever is
 * pending before it returns and is joined.
 */
#include "platform/transfer_thread.h"

TransferThread::TransferThread(File& file) : file_(file), thread_([this] { Run(); }) {}

TransferThread::~TransferThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

unsigned TransferThread::Submit(const TransferRequest& request) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    pending_.push_back(request);
  }
  changed_.notify_all();
  return 0;
}

TransferDone TransferThread::WaitForOne() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return !done_.empty(); });
  const TransferDone done = done_.front();
  done_.pop_front();
  return done;
}

void TransferThread::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return ending_ || !pending_.empty(); });
    if (pending_.empty()) return;  // ending, with nothing left to do
    const TransferRequest request = pending_.front();
    pending_.pop_front();
    // The lock is released while the medium works, so Submit and WaitForOne are not held up behind
    // a slow transfer.
    guard.unlock();
    const TransferDone done = TransferNow(file_, request);
    guard.lock();
    done_.push_back(done);
    changed_.notify_all();
  }
}
