// A block whose read failed, read again in smaller parts to find which of its sectors cannot be
// read: parts of 64 KiB, then the 4 KiB pages of a part that fails, then the 512-byte sectors of
// a page that fails. Each part is read once. The sectors read are checked as those of any block;
// those that cannot be read even one by one are unreadable. Worker thread, in the verify pass.
#pragma once

#include <cstddef>
#include <cstdint>

class File;

struct Reread {
  uint64_t unreadableSectors = 0;  // sectors that could not be read
  size_t firstUnreadable = 0;      // byte offset in the block of the first of them
  bool stopped = false;            // a stop request ended it before the block's end
  bool cutShort = false;           // a part ended early: the file is shorter than it was
  // A part failed with a code that is not the medium's failure (platform/error_meaning.h): the
  // code, where reading stopped; 0 where none did. The sectors of a page are read even then: a
  // device of larger sectors refuses reads of one.
  unsigned notTheMedium = 0;
};

// Reads the block of 1 MByte at `position` in `file` (at absolute offset `offset` of the test
// data) again into IoBuffer, part by part, and checks every part read, in the order of the data.
// Leaves the file's position anywhere in the block.
Reread ReadBlockAgainInParts(File& file, uint64_t position, uint64_t offset);
