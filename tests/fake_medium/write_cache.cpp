/*
 * Keeps the pages written most recently in held_, with order_ listing them from the oldest write
 * to the newest; each Page keeps its own position in order_ so that it can be moved cheaply.
 * Overlay copies the held bytes over a read buffer. Hold, called by Take, moves a rewritten page
 * to the newest end, or makes room for a new one by dropping the oldest.
 */
#include "tests/fake_medium/write_cache.h"

#include <algorithm>
#include <cstring>

void WriteCache::Overlay(uint64_t position, size_t size, uint8_t* data) const {
  for (size_t i = 0; i < size;) {
    const uint64_t page = (position + i) / kPageBytes;
    const size_t offset = static_cast<size_t>((position + i) % kPageBytes);
    const size_t length = std::min(size - i, kPageBytes - offset);
    if (const auto held = held_.find(page); held != held_.end()) {
      memcpy(data + i, held->second.bytes.data() + offset, length);
    }
    i += length;
  }
}

std::vector<uint8_t>& WriteCache::Hold(uint64_t page, bool* fresh) {
  auto held = held_.find(page);
  *fresh = held == held_.end();
  if (!*fresh) {
    order_.erase(held->second.age);
  } else {
    if (held_.size() == pages_) {
      held_.erase(order_.front());
      order_.pop_front();
    }
    // A new page starts zeroed; Take fills it from the flash when a write covers only part of it.
    held = held_.emplace(page, Page{std::vector<uint8_t>(kPageBytes), {}}).first;
  }
  held->second.age = order_.insert(order_.end(), page);
  return held->second.bytes;
}
