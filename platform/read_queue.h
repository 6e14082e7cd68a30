// Reads of one open test file with several in flight: whole blocks at given positions into the
// caller's buffers (page-aligned, as File::Read takes them), handed back as each completes, so
// that the caller checks one block while the medium delivers the next ones. On Linux through
// io_uring, for a file whose reads bypass the cache; through the cache, where the kernel refuses
// io_uring, and on Windows, each read is made when it is submitted, one in flight, exactly as
// File::Read makes it. One thread uses a queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class File;

// The kernel's asynchronous reads of one file (read_queue_posix.cpp): none where not available.
class AsyncReads {
 public:
  struct Done {
    uint64_t tag;
    size_t bytes;    // read; fewer than asked only at the end of the file
    unsigned error;  // the system's error, or 0
  };
  virtual ~AsyncReads() = default;
  virtual unsigned Submit(void* buffer, size_t size, uint64_t position, uint64_t tag) = 0;
  virtual Done WaitForOne() = 0;
};

class ReadQueue {
 public:
  using Done = AsyncReads::Done;

  // Reads of `file` (open for reading), up to `depth` in flight.
  ReadQueue(File& file, unsigned depth);
  // Waits for every read still in flight: no read outlives its buffer.
  ~ReadQueue();
  ReadQueue(const ReadQueue&) = delete;
  ReadQueue& operator=(const ReadQueue&) = delete;

  // The reads that may be in flight at once: 1 where each is made when submitted.
  unsigned depth() const { return depth_; }
  // Reads submitted whose results were not handed back yet.
  unsigned InFlight() const { return inFlight_; }

  // Starts reading `size` bytes at `position` into `buffer`; `tag` comes back with the result.
  // A read that cannot be started comes back failed. REQUIRES: InFlight() < depth().
  void Submit(void* buffer, size_t size, uint64_t position, uint64_t tag);
  // Waits for a read in flight and hands back its result. REQUIRES: InFlight() > 0.
  Done WaitForOne();
  // Waits for every read in flight, their results dropped.
  void Drain();

  // Tests make every queue read one block at a time, as where the kernel refuses io_uring.
  static void ReadOneAtATimeForTesting(bool oneAtATime);

 private:
  File& file_;
  std::unique_ptr<AsyncReads> async_;  // none: each read made when submitted
  unsigned depth_;
  unsigned inFlight_ = 0;
  struct Read {
    void* buffer;
    size_t size;
    uint64_t position;
    uint64_t tag;
  };
  Done ReadNow(const Read& read);  // a read made at once, as File::Read makes it
  Done Settled(const Done& done);  // an asynchronous read's result, made whole where cut short

  // The results of reads made when submitted, or that could not be started, in their order.
  std::deque<Done> made_;
  std::vector<Read> submitted_;  // the asynchronous reads in flight
};

// The kernel's asynchronous reads of the file behind `handle` (File::NativeHandle), up to
// `depth` in flight, or none where the system has none or refuses them.
std::unique_ptr<AsyncReads> StartAsyncReads(intptr_t handle, unsigned depth);
