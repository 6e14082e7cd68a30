// A yardstick for the verify pass: reads FILE past the cache in 1 MiB blocks, as dd does, with
// DEPTH reads in flight (1 unless given) through the program's own TransferQueue, and reads
// every byte of each block once (a sum), as any check must. Prints bytes per second.
// Usage: read_and_touch FILE [DEPTH]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/file.h"
#include "platform/page_memory.h"
#include "platform/text.h"
#include "platform/transfer_queue.h"

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s FILE [DEPTH]\n", argv[0]);
    return 2;
  }
  const size_t block = 1048576;
  const unsigned depth = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  File file;
  uint64_t size = 0;
  void* const buffers = depth > 0 ? AllocatePages(depth * block) : nullptr;
  if (buffers == nullptr ||
      file.Open(WideFromUtf8(argv[1]).c_str(), File::Mode::kOpenExistingRead) != 0 ||
      file.Size(&size) != 0) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    FreePages(buffers, depth * block);
    return 1;
  }
  auto words = [&](uint64_t b) {
    return static_cast<const uint64_t*>(buffers) + b % depth * (block / 8);
  };
  uint64_t sum = 0, bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    TransferQueue queue(file, TransferDirection::kRead, depth);
    for (uint64_t next = 0, taken = 0; taken * block < size; ++taken) {
      for (; next * block < size && queue.InFlight() < queue.depth(); ++next) {
        queue.Submit(const_cast<uint64_t*>(words(next)), block, next * block, next);
      }
      const TransferDone done = queue.WaitForOldest();
      if (done.error != 0 || done.bytes == 0) break;
      for (size_t i = 0; i < done.bytes / 8; ++i) sum += words(done.tag)[i];
      bytes += done.bytes;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.0f\n", double(bytes) / seconds);
  FreePages(buffers, depth * block);
  return sum == 42 ? 3 : 0;  // keeps the sum from being optimised away
}
