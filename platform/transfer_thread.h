// Transfers made by a thread of their own, one after another in the order submitted, each as
// File::Read and File::WriteWhole make it: the medium sees one transfer at a time, in order,
// while the thread that submitted them fills or checks other blocks. The file is the thread's
// from the first submission until the last result was waited for.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/transfer_queue.h"

class TransferThread : public AsyncTransfers {
 public:
  explicit TransferThread(File& file);
  // Ends and joins the thread. REQUIRES: every transfer submitted was waited for.
  ~TransferThread() override;
  TransferThread(const TransferThread&) = delete;
  TransferThread& operator=(const TransferThread&) = delete;

  unsigned Submit(const TransferRequest& request) override;
  TransferDone WaitForOne() override;

 private:
  void Run();

  File& file_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<TransferRequest> pending_;  // guarded by lock_
  std::deque<TransferDone> done_;        // guarded by lock_
  bool ending_ = false;                  // guarded by lock_
  std::thread thread_;                   // last: starts once the rest is ready
};
