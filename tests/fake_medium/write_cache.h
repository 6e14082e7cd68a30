// A controller's cache in front of a medium's flash: the last `bytes` written, in 4 KiB pages,
// answer reads of their addresses from the controller's memory, whatever the flash kept of them.
// Writes reach the flash at once too (what it loses, it loses then); a page leaves the cache
// when as much was written after it. Memory: `bytes`, touched as it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class WriteCache {
 public:
  static constexpr size_t kPageBytes = 4096;
  explicit WriteCache(uint64_t bytes) : pages_(bytes / kPageBytes) {}

  // Lays what the cache holds of [position, position + size) over `data`.
  void Overlay(uint64_t position, size_t size, uint8_t* data) const;
  // Takes the written bytes; `readPage` fills a page from the flash where a write covers only
  // part of one.
  template <typename ReadPage>
  void Take(uint64_t position, size_t size, const uint8_t* data, ReadPage readPage);

 private:
  struct Page {
    std::vector<uint8_t> bytes;
    std::list<uint64_t>::iterator age;  // in order_
  };
  std::vector<uint8_t>& Hold(uint64_t page, bool* fresh);

  size_t pages_;
  std::unordered_map<uint64_t, Page> held_;
  std::list<uint64_t> order_;  // the pages held, the one written longest ago first
};

template <typename ReadPage>
void WriteCache::Take(uint64_t position, size_t size, const uint8_t* data, ReadPage readPage) {
  if (pages_ == 0) return;
  for (size_t i = 0; i < size;) {
    const uint64_t page = (position + i) / kPageBytes;
    const size_t offset = static_cast<size_t>((position + i) % kPageBytes);
    const size_t length = std::min(size - i, kPageBytes - offset);
    bool fresh;
    std::vector<uint8_t>& bytes = Hold(page, &fresh);
    if (fresh && length < kPageBytes) readPage(page * kPageBytes, bytes.data());
    std::copy(data + i, data + i + length, bytes.begin() + static_cast<ptrdiff_t>(offset));
    i += length;
  }
}
