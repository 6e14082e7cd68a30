/*
 * Builds the medium's store from a claimed size, a real size and a storage kind, then serves each
 * request through a fixed order of steps. The steps are: the disconnect flag, clipping to the
 * claimed size, the armed error ranges, the transfer count, throttling and a pending stall, and
 * only then the store. Reads lay the write cache and the bit flips over what the store returns;
 * writes feed the cache, the store and the record of sector heads. Command arms and clears faults
 * between requests; byte limits are counted from the totals at the time the command runs.
 */
#include "tests/fake_medium/medium_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/fake_medium/flat_store.h"
#include "tests/fake_medium/mapped_store.h"
#include "tests/fake_medium/sector_ring.h"

namespace {

// A number in decimal or, with 0x, hexadecimal; nothing else may follow it.
bool ParseNumber(const std::string& text, uint64_t* value) {
  // strtoull would accept a leading minus and wrap the value, so it is refused here; base 0 reads
  // 0x as hexadecimal and a leading 0 as octal.
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = strtoull(text.c_str(), &end, 0);
  // errno is ERANGE on overflow, and a nonzero *end rejects trailing text such as "12k".
  if (errno != 0 || *end != '\0') return false;
  *value = parsed;
  return true;
}

// The FlatStore argument is nullopt for wrapping, otherwise the byte that reads show where writes
// were dropped.
std::unique_ptr<DataStore> StoreFor(uint64_t claimedBytes, uint64_t realBytes, Storage storage) {
  switch (storage) {
    case Storage::kWrap:
      return std::make_unique<FlatStore>(realBytes, std::nullopt);
    case Storage::kDropAsZeros:
      return std::make_unique<FlatStore>(realBytes, 0x00);
    case Storage::kDropAsOnes:
      return std::make_unique<FlatStore>(realBytes, 0xFF);
    case Storage::kLogLostAsZeros:
      return std::make_unique<SectorRing>(claimedBytes, realBytes, SectorRing::Lost::kZeros);
    case Storage::kLogLostAsNewer:
      return std::make_unique<SectorRing>(claimedBytes, realBytes, SectorRing::Lost::kNewer);
    case Storage::kMappedOnDemand:
      return std::make_unique<MappedStore>(realBytes);
  }
  // Only a value outside the enumerators gets here.
  return nullptr;
}

}  // namespace

std::string MediumModel::SizeProblem(uint64_t claimedBytes, uint64_t realBytes, Storage storage) {
  // A real size larger than the claimed one is refused together with zero, before any
  // kind-specific check.
  if (realBytes == 0 || realBytes > claimedBytes) {
    return "the real size must be more than 0 and at most the claimed size";
  }
  const bool log = storage == Storage::kLogLostAsZeros || storage == Storage::kLogLostAsNewer;
  if (storage == Storage::kMappedOnDemand && realBytes < MappedStore::kSectorBytes) {
    return "a medium mapped on demand needs a real size of a sector at least";
  }
  if (log && !SectorRing::Fits(claimedBytes, realBytes)) {
    return "a log needs a real size of a sector at least and a claimed size below 2 TiB";
  }
  return "";
}

MediumModel::MediumModel(uint64_t claimedBytes, uint64_t realBytes, Storage storage,
                         uint64_t cacheBytes)
    : claimedBytes_(claimedBytes),
      store_(StoreFor(claimedBytes, realBytes, storage)),
      cache_(cacheBytes),
      lastWrites_((claimedBytes + kRecordSectorBytes - 1) / kRecordSectorBytes * kRecordHeadBytes) {
}

const char* MediumModel::Usage() {
  return "  flip POSITION MASK        invert the bits of MASK in the byte at POSITION on every "
         "read\n"
         "  read-error START END      reads that touch [START, END) fail with EIO; each such\n"
         "                            command adds a range to those before\n"
         "  write-error START END     writes that touch [START, END) fail with EIO; the same\n"
         "  rate BYTES_PER_SECOND     every read and write goes at most this fast (0: no limit)\n"
         "  slow-writes-after BYTES BYTES_PER_SECOND\n"
         "                            once BYTES more were written, writes go at most this fast\n"
         "  disconnect-after BYTES    once BYTES more bytes are read or written, every request\n"
         "                            (and the one that would pass the limit) fails with EIO\n"
         "  disconnect                every request fails with EIO from now on\n"
         "  reconnect                 requests are served again, the data as it was\n"
         "  stall-after read|written BYTES MILLISECONDS\n"
         "                            once BYTES more were read (written), the next read (write)\n"
         "                            waits MILLISECONDS first, once; \"stalling\" goes to the log\n"
         "  clear                     forget the flips, the error ranges and a pending disconnect\n"
         "                            (a medium that disconnected stays disconnected)\n";
}

bool MediumModel::AnyMeets(const std::vector<Range>& ranges, uint64_t position, size_t size) {
  for (const Range& range : ranges) {
    if (range.Meets(position, size)) return true;
  }
  return false;
}

// Sleeps size / rate seconds, computed in double so that size * 1e9 cannot overflow: 1 MiB at 1
// MiB a second sleeps 1e9 ns.
void MediumModel::Throttle(size_t size, uint64_t bytesPerSecond) {
  if (bytesPerSecond == 0) return;
  std::this_thread::sleep_for(std::chrono::nanoseconds(
      static_cast<int64_t>(static_cast<double>(size) * 1e9 / static_cast<double>(bytesPerSecond))));
}

bool MediumModel::Transfer(size_t size, uint64_t* direction) {
  // Reaching the limit exactly still passes: with disconnectAt_ 100, transferred_ 60 and size 40
  // the request is served, and the next nonempty one disconnects and fails. A failed transfer adds
  // nothing to the counts.
  if (disconnectAt_ && transferred_ + size > *disconnectAt_) disconnected_ = true;
  if (disconnected_) return false;
  transferred_ += size;
  *direction += size;
  return true;
}

int MediumModel::Read(uint64_t position, size_t size, uint8_t* data, size_t* done) {
  *done = 0;
  if (disconnected_) return EIO;
  // A read at or past the end is an empty, successful read, where Write returns ENOSPC.
  if (position >= claimedBytes_) return 0;
  // Claimed 1000, position 900, size 512: 100 bytes are read.
  size = static_cast<size_t>(std::min<uint64_t>(size, claimedBytes_ - position));
  // Error ranges are tested against the clipped size, so a range wholly past the end never fails a
  // clipped request.
  if (AnyMeets(readErrors_, position, size)) return EIO;
  if (!Transfer(size, &read_)) return EIO;
  Throttle(size, rate_);
  StallIfDue(false);
  store_->Read(position, size, data);
  // Applied after the store, so a cached page shows the bytes last written even where the store
  // lost them.
  cache_.Overlay(position, size, data);
  // Flips come last and so also alter cached bytes; lower_bound finds the first flip at or after
  // position.
  for (auto flip = flips_.lower_bound(position);
       flip != flips_.end() && flip->first < position + size; ++flip) {
    data[flip->first - position] ^= flip->second;
  }
  *done = size;
  return 0;
}

int MediumModel::Write(uint64_t position, size_t size, const uint8_t* data, size_t* done) {
  *done = 0;
  if (disconnected_) return EIO;
  if (position >= claimedBytes_) return ENOSPC;
  size = static_cast<size_t>(std::min<uint64_t>(size, claimedBytes_ - position));
  if (AnyMeets(writeErrors_, position, size)) return EIO;
  if (!Transfer(size, &written_)) return EIO;
  // written_ already includes this write, because Transfer ran first.
  const bool slow = slowWritesAfter_ && written_ > *slowWritesAfter_;
  // Takes the slower of the two rates, with 0 for rate_ meaning no limit: with rate_ 1000 and a
  // slow rate of 5000, 1000 stays.
  Throttle(size, slow && (rate_ == 0 || slowWriteRate_ < rate_) ? slowWriteRate_ : rate_);
  StallIfDue(true);
  // The rest of a partly written page is read from the store as it stands before this write
  // reaches it.
  cache_.Take(position, size, data, [this](uint64_t page, uint8_t* bytes) {
    store_->Read(page, WriteCache::kPageBytes, bytes);
  });
  store_->Write(position, size, data);
  // Records what was sent, whatever the store kept of it.
  RecordWrite(position, size, data);
  *done = size;
  return 0;
}

void MediumModel::StallIfDue(bool writing) {
  // The counters already include the current request. Armed at 4096 bytes with read_ at 0, a first
  // 4096-byte read leaves read_ at 4096, not above; the second read stalls.
  if (!stallAt_ || writing != stallOnWrites_ || (writing ? written_ : read_) <= *stallAt_) return;
  // Disarmed before sleeping, so it fires once.
  stallAt_.reset();
  fprintf(stderr, "stalling\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(stallMilliseconds_));
}

void MediumModel::RecordWrite(uint64_t position, size_t size, const uint8_t* data) {
  const uint64_t end = position + size;
  // Copies only the first 16 bytes of each touched sector. Position 500 and size 40 skip sector 0
  // (from 500, to 16) and copy data[12..28) to lastWrites_[16..32) for sector 1.
  for (uint64_t sector = position / kRecordSectorBytes; sector * kRecordSectorBytes < end;
       ++sector) {
    const uint64_t head = sector * kRecordSectorBytes;
    const uint64_t from = std::max(position, head);
    const uint64_t to = std::min(end, head + kRecordHeadBytes);
    if (from < to) {
      memcpy(&lastWrites_[sector * kRecordHeadBytes + (from - head)], data + (from - position),
             to - from);
    }
  }
}

std::string MediumModel::Command(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  std::vector<std::string> operands;
  words >> verb;
  for (std::string word; words >> word;) operands.push_back(word);
  std::vector<uint64_t> numbers(operands.size());
  // stall-after's first operand is a word, so none of its operands is parsed here; its own branch
  // parses the numbers.
  for (size_t i = verb == "stall-after" ? operands.size() : 0; i < operands.size(); ++i) {
    if (!ParseNumber(operands[i], &numbers[i])) return "not a number: '" + operands[i] + "'";
  }
  // A wrong operand count falls through to "unknown command".
  auto expect = [&](size_t count) { return operands.size() == count; };

  if (verb == "flip" && expect(2)) {
    if (numbers[0] >= claimedBytes_ || numbers[1] == 0 || numbers[1] > 0xFF) {
      return "flip needs a position on the medium and a mask of 1 to 0xff";
    }
    // Masks are XORed together, so the same flip given twice leaves a zero mask that changes no
    // byte.
    flips_[numbers[0]] ^= static_cast<uint8_t>(numbers[1]);
  } else if ((verb == "read-error" || verb == "write-error") && expect(2)) {
    // Ranges only accumulate; clear removes them all.
    if (numbers[0] >= numbers[1]) return verb + " needs START < END";
    (verb == "read-error" ? readErrors_ : writeErrors_).push_back(Range{numbers[0], numbers[1]});
  } else if (verb == "rate" && expect(1)) {
    rate_ = numbers[0];
  } else if (verb == "slow-writes-after" && expect(2)) {
    if (numbers[1] == 0) return "slow-writes-after needs a rate above 0";
    // Counted from the bytes written so far, as are the limits at 266 and 279.
    slowWritesAfter_ = written_ + numbers[0];
    slowWriteRate_ = numbers[1];
  } else if (verb == "disconnect-after" && expect(1)) {
    disconnectAt_ = transferred_ + numbers[0];
  } else if (verb == "disconnect" && expect(0)) {
    disconnected_ = true;
  } else if (verb == "reconnect" && expect(0)) {
    // Also drops a pending limit; the counters and the stored data stay.
    disconnected_ = false;
    disconnectAt_.reset();
  } else if (verb == "stall-after" && operands.size() == 3 &&
             (operands[0] == "read" || operands[0] == "written")) {
    uint64_t bytes, milliseconds;
    if (!ParseNumber(operands[1], &bytes) || !ParseNumber(operands[2], &milliseconds)) {
      return "stall-after needs two numbers";
    }
    stallOnWrites_ = operands[0] == "written";
    stallAt_ = (stallOnWrites_ ? written_ : read_) + bytes;
    stallMilliseconds_ = milliseconds;
  } else if (verb == "clear" && expect(0)) {
    flips_.clear();
    readErrors_.clear();
    writeErrors_.clear();
    // disconnected_, the rates and an armed stall are left as they are.
    disconnectAt_.reset();
  } else {
    return "unknown command: '" + line + "'";
  }
  return "";
}

std::string MediumModel::Status() const {
  return "transferred " + std::to_string(transferred_) + "\nread " + std::to_string(read_) +
         "\nwritten " + std::to_string(written_) + "\ndisconnected " + (disconnected_ ? "1" : "0") +
         "\n";
}
