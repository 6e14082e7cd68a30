/*
 * Writes and reads the journal file. It holds a little-endian header (magic, device path,
 * identity, nonce, regions), then each region's original bytes in header order, then an FNV-1a
 * checksum of everything before it. The writer builds it under a ".part" name, checksumming as it
 * goes, and on Commit syncs it and renames it into place. Calls go Begin, then Add for each region
 * in order, then Commit. The reader checksums the whole file on Open and records where each
 * region's bytes start. Only after that does ReadRegion seek there.
 */
#include "engine/probe_journal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file.h"

namespace {

constexpr char kMagic[8] = {'K', 'S', 'T', 'P', 'R', 'O', 'B', '1'};
constexpr const char* kSuffix = ".journal";
constexpr size_t kChecksumBytes = 8;
// Open reads region contents in pieces of this size into one buffer, only to checksum them.
constexpr size_t kCheckPiece = 1 << 20;

// A 64-bit checksum over bytes in any pieces: FNV-1a.
uint64_t AddToChecksum(uint64_t checksum, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Chained calls over consecutive pieces give the same value as one call over all the bytes,
  // which lets the writer and reader checksum in any pieces.
  for (size_t i = 0; i < size; ++i) checksum = (checksum ^ bytes[i]) * 0x100000001B3ULL;
  return checksum;
}
constexpr uint64_t kChecksumStart = 0xCBF29CE484222325ULL;

void PutNumber(std::string* out, uint64_t value) {
  // Lowest byte first, whatever the host's order; the decoder's `number` lambda puts it back
  // together the same way.
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}
void PutText(std::string* out, const std::string& text) {
  // A length prefix, then the bytes with no terminator.
  PutNumber(out, text.size());
  *out += text;
}

std::string EncodeHeader(const ProbeJournalHeader& header) {
  std::string out(kMagic, sizeof kMagic);
  PutText(&out, header.devicePath);
  PutNumber(&out, header.identity.bytes);
  PutText(&out, header.identity.model);
  PutText(&out, header.identity.serial);
  PutNumber(&out, header.nonce);
  PutNumber(&out, header.regions.size());
  for (const ProbeRegion& region : header.regions) {
    PutNumber(&out, region.position);
    PutNumber(&out, region.bytes);
  }
  return out;
}

// Reads the header through `read`, which checksums what it reads; false for one that is not a
// journal's or is impossible.
template <typename ReadBytes>
bool DecodeHeader(ReadBytes read, ProbeJournalHeader* header) {
  char magic[sizeof kMagic];
  // The magic is checked first, so a file of another kind fails before any of its lengths are
  // used.
  if (!read(magic, sizeof magic) || memcmp(magic, kMagic, sizeof kMagic) != 0) return false;
  auto number = [&](uint64_t* value) {
    uint8_t bytes[8];
    if (!read(bytes, 8)) return false;
    *value = 0;
    for (int i = 0; i < 8; ++i) *value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return true;
  };
  auto text = [&](std::string* value) {
    uint64_t size;
    // A length over 4096 is rejected before the resize, so a damaged field cannot ask for a huge
    // string.
    if (!number(&size) || size > 4096) return false;
    value->resize(size);
    return read(value->data(), size);
  };
  uint64_t count;
  if (!text(&header->devicePath) || !number(&header->identity.bytes) ||
      !text(&header->identity.model) || !text(&header->identity.serial) ||
      !number(&header->nonce) || !number(&count) || count > (1u << 20)) {
    return false;
  }
  header->regions.resize(count);
  for (ProbeRegion& region : header->regions) {
    // Each region is limited to one piece, so it fits the one-piece buffers it is later read into.
    if (!number(&region.position) || !number(&region.bytes) || region.bytes > kProbePieceBytes) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ProbeJournalDirectory() { return StateDirectory(); }

std::vector<std::string> FindPendingJournals() {
  const std::string directory = ProbeJournalDirectory();
  std::vector<std::string> paths;
  // With no state directory there are no journals to find.
  if (directory.empty()) return paths;
  for (const std::string& name : ListFilesEndingIn(directory, kSuffix)) {
    paths.push_back(directory + "/" + name);
  }
  return paths;
}

ProbeJournalWriter::~ProbeJournalWriter() {
  // An empty `partPath_` means Begin never created the file (it is cleared when Create fails), so
  // nothing is removed.
  if (!committed_ && !partPath_.empty()) {
    file_.Close();
    RemoveDurably(partPath_);
  }
}

unsigned ProbeJournalWriter::Begin(const std::string& directory,
                                   const ProbeJournalHeader& header) {
  if (directory.empty()) return kErrorPathNotFound;
  if (unsigned error = MakeDirectories(directory)) return error;
  char name[64];
  // The nonce as 16 hex digits: nonce 0x1F gives "probe-000000000000001f.journal".
  snprintf(name, sizeof name, "/probe-%016" PRIx64, header.nonce);
  path_ = directory + name + kSuffix;
  partPath_ = path_ + ".part";
  if (unsigned error = file_.Create(partPath_)) {
    partPath_.clear();
    return error;
  }
  const std::string encoded = EncodeHeader(header);
  // The checksum starts over the encoded header, just as the reader's `read` covers the header.
  checksum_ = AddToChecksum(kChecksumStart, encoded.data(), encoded.size());
  return file_.Write(encoded.data(), encoded.size());
}

unsigned ProbeJournalWriter::Add(const void* data, size_t size) {
  checksum_ = AddToChecksum(checksum_, data, size);
  return file_.Write(data, size);
}

unsigned ProbeJournalWriter::Commit() {
  std::string end;
  PutNumber(&end, checksum_);
  if (unsigned error = file_.Write(end.data(), end.size())) return error;
  // Syncing and closing before the rename mean the final name only ever appears with the whole
  // content on disk. `committed_` is set only after the rename, so a failure at any step leaves
  // the part file to the destructor.
  if (unsigned error = file_.Sync()) return error;
  if (unsigned error = file_.Close()) return error;
  if (unsigned error = RenameDurably(partPath_, path_)) return error;
  committed_ = true;
  return 0;
}

unsigned ProbeJournalReader::Open(const std::string& path) {
  if (unsigned error = file_.OpenForReading(path)) return error;
  uint64_t checksum = kChecksumStart;
  uint64_t offset = 0;
  unsigned failure = 0;
  auto read = [&](void* data, size_t size) {
    if (unsigned error = file_.Read(data, size)) {
      // kErrorIo is reported as a bad journal, other errors pass as they are. `failure` carries
      // the code out of DecodeHeader, which only returns a bool.
      failure = error == kErrorIo ? kErrorBadJournal : error;
      return false;
    }
    checksum = AddToChecksum(checksum, data, size);
    offset += size;
    return true;
  };
  // A zero `failure` means the bytes were read but rejected.
  if (!DecodeHeader(read, &header_)) return failure ? failure : kErrorBadJournal;
  // The contents, checked whole before anything of them is trusted.
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kCheckPiece]);
  for (const ProbeRegion& region : header_.regions) {
    // Where this region's bytes start: after the header and every earlier region.
    offsets_.push_back(offset);
    for (uint64_t done = 0; done < region.bytes;) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(kCheckPiece, region.bytes - done));
      if (!read(piece.get(), size)) return failure;
      done += size;
    }
  }
  // Taken before the stored checksum is read, because `read` adds those bytes too.
  const uint64_t expected = checksum;
  uint8_t stored[kChecksumBytes];
  if (!read(stored, sizeof stored)) return failure;
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(stored[i]) << (8 * i);
  uint8_t extra;
  // A successful read of one more byte means the file runs on past its checksum, which is also
  // refused.
  if (value != expected || file_.Read(&extra, 1) == 0) return kErrorBadJournal;
  return 0;
}

unsigned ProbeJournalReader::ReadRegion(size_t index, void* data) {
  // Needs a successful Open to fill `offsets_`, and `index` below the region count.
  if (unsigned error = file_.Seek(offsets_[index])) return error;
  return file_.Read(data, static_cast<size_t>(header_.regions[index].bytes));
}
