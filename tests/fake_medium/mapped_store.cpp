/*
 * Splits each request at 512-byte sector boundaries and looks each sector up in placeOf_. Write
 * gives an unmapped sector the next free place while flash_ has one left, and drops it once none
 * is left. Read fills any unmapped sector with zeros.
 */
#include "tests/fake_medium/mapped_store.h"

#include <algorithm>
#include <cstring>

// Rounds the real size down to whole sectors, so that every place is a full sector: 1300 bytes
// give 1024, two places.
MappedStore::MappedStore(uint64_t realBytes) : flash_(realBytes / kSectorBytes * kSectorBytes) {}

void MappedStore::Read(uint64_t position, size_t size, uint8_t* data) const {
  for (size_t i = 0; i < size;) {
    const uint64_t sector = (position + i) / kSectorBytes;
    const size_t offset = static_cast<size_t>((position + i) % kSectorBytes);
    const size_t length = std::min(size - i, kSectorBytes - offset);
    const auto place = placeOf_.find(sector);
    if (place == placeOf_.end()) {
      memset(data + i, 0, length);
    } else {
      memcpy(data + i, &flash_[place->second * kSectorBytes + offset], length);
    }
    i += length;
  }
}

void MappedStore::Write(uint64_t position, size_t size, const uint8_t* data) {
  for (size_t i = 0; i < size;) {
    const uint64_t sector = (position + i) / kSectorBytes;
    const size_t offset = static_cast<size_t>((position + i) % kSectorBytes);
    const size_t length = std::min(size - i, kSectorBytes - offset);
    auto place = placeOf_.find(sector);
    if (place == placeOf_.end() && places_ < flash_.size() / kSectorBytes) {
      place = placeOf_.emplace(sector, places_++).first;
    }
    if (place != placeOf_.end()) {
      memcpy(&flash_[place->second * kSectorBytes + offset], data + i, length);
    }
    i += length;
  }
}
