#include "platform/read_queue.h"

#include <algorithm>
#include <atomic>

#include "platform/file.h"

namespace {

std::atomic<bool> oneAtATimeForTesting{false};

}  // namespace

void ReadQueue::ReadOneAtATimeForTesting(bool oneAtATime) { oneAtATimeForTesting = oneAtATime; }

ReadQueue::ReadQueue(File& file, unsigned depth)
    : file_(file),
      // Through the file cache each read is made as File::Read makes it, dropping what it read.
      async_(oneAtATimeForTesting || depth < 2 || !file.BypassesCache()
                 ? nullptr
                 : StartAsyncReads(file.NativeHandle(), depth)),
      depth_(async_ ? depth : 1) {}

ReadQueue::~ReadQueue() { Drain(); }

ReadQueue::Done ReadQueue::ReadNow(const Read& read) {
  Done done{read.tag, 0, file_.Seek(read.position)};
  if (done.error == 0) done.error = file_.Read(read.buffer, read.size, &done.bytes);
  return done;
}

void ReadQueue::Submit(void* buffer, size_t size, uint64_t position, uint64_t tag) {
  ++inFlight_;
  const Read read{buffer, size, position, tag};
  if (!async_) {
    made_.push_back(ReadNow(read));
    return;
  }
  // A read that cannot be started holds its place until its failure is collected.
  if (unsigned error = async_->Submit(buffer, size, position, tag)) {
    made_.push_back({tag, 0, error});
    return;
  }
  submitted_.push_back(read);
}

ReadQueue::Done ReadQueue::WaitForOne() {
  --inFlight_;
  if (made_.empty()) return Settled(async_->WaitForOne());
  const Done done = made_.front();
  made_.pop_front();
  return done;
}

ReadQueue::Done ReadQueue::Settled(const Done& done) {
  const auto read = std::find_if(submitted_.begin(), submitted_.end(),
                                 [&done](const Read& r) { return r.tag == done.tag; });
  const Read whole = *read;
  submitted_.erase(read);
  // A read cut short inside the file (through the file cache, one that failed partway) is made
  // again whole, so that it ends as File::Read ends: in the error, or short at the file's end.
  if (done.error == 0 && done.bytes != 0 && done.bytes < whole.size) return ReadNow(whole);
  return done;
}

void ReadQueue::Drain() {
  inFlight_ -= static_cast<unsigned>(made_.size());
  made_.clear();
  for (; inFlight_ > 0; --inFlight_) async_->WaitForOne();
  submitted_.clear();
}
