#include "engine/block_reread.h"

#include <iterator>

#include "engine/sector_check.h"
#include "engine/session.h"
#include "platform/error_meaning.h"
#include "platform/file.h"

namespace {

// The sizes a failed part is read again in, largest first. Unbuffered reads of a single sector
// fail on a device of larger sectors; then the whole page counts as unreadable, as it is.
constexpr size_t kPartBytes[] = {64 * 1024, 4096, kSectorBytes};

struct BlockReread {
  File& file;
  uint64_t position;
  uint64_t offset;
  Reread result;

  // Reads [from, from + size) of the block; where that fails, its parts of kPartBytes[level],
  // or, past the smallest, counts it as unreadable.
  void ReadPart(size_t from, size_t size, size_t level) {
    if (result.stopped || result.cutShort || result.notTheMedium != 0) return;
    if (TestSession.progress.stopRequested) {
      result.stopped = true;
      return;
    }
    Sector* const sectors = TestSession.ioBuffer->sectors + from / kSectorBytes;
    size_t got = 0;
    unsigned code = file.Seek(position + from);
    if (code == 0) code = file.Read(sectors, size, &got);
    if (code == 0) {
      if (got == size) {
        CheckSectors(sectors, size / kSectorBytes, offset + from);
      } else {
        result.cutShort = true;
      }
      return;
    }
    if (level == std::size(kPartBytes)) {
      if (result.unreadableSectors == 0) result.firstUnreadable = from;
      result.unreadableSectors += size / kSectorBytes;
      return;
    }
    const ErrorMeaning meaning = MeaningOfError(code);
    if (meaning == ErrorMeaning::kOwn || meaning == ErrorMeaning::kDeviceGone) {
      result.notTheMedium = code;
      return;
    }
    for (size_t part = from; part < from + size; part += kPartBytes[level]) {
      ReadPart(part, kPartBytes[level], level + 1);
    }
  }
};

}  // namespace

Reread ReadBlockAgainInParts(File& file, uint64_t position, uint64_t offset) {
  BlockReread reread{file, position, offset, {}};
  for (size_t from = 0; from < kBytesPerMB; from += kPartBytes[0]) {
    reread.ReadPart(from, kPartBytes[0], 1);
  }
  return reread.result;
}
