// The data of a medium that maps its flash on demand: each 512-byte sector gets a place of the
// real flash the first time it is written, wherever it lies on the claimed device, and keeps it.
// Scattered writes all read back until the flash is full; a sector first written after that
// is dropped and reads zeros, as does one never written. Memory: the real size, touched as it
// is written, and a map entry for each sector written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "tests/fake_medium/data_store.h"
#include "tests/fake_medium/zeroed_array.h"

class MappedStore : public DataStore {
 public:
  static constexpr size_t kSectorBytes = 512;
  // REQUIRES: realBytes >= kSectorBytes.
  explicit MappedStore(uint64_t realBytes);

  void Read(uint64_t position, size_t size, uint8_t* data) const override;
  void Write(uint64_t position, size_t size, const uint8_t* data) override;

 private:
  ZeroedArray<uint8_t> flash_;
  std::unordered_map<uint64_t, uint64_t> placeOf_;  // sector -> its place in flash_
  uint64_t places_ = 0;                              // places handed out
};
