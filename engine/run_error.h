// What ended a run on an error, as facts beside the text that the user reads: its kind, the test
// file and the offset where it applies, and the system's code. Front ends and scripts tell the
// errors apart by these, never by the translated text. A value: copied freely.
#pragma once

#include <cstdint>
#include <optional>

enum class RunErrorKind {
  kCreate,         // a test file could not be created
  kWrite,          // a test file could not be written
  kFlush,          // a test file could not be synced to the medium
  kClose,          // a test file could not be closed
  kOpen,           // a test file could not be opened for reading, or to write on in it
  kRead,           // a test file could not be read
  kSize,           // a test file ended inside an MByte
  kMissingData,    // the test files hold more or less data than the run expects
  kFullEarly,      // the medium filled up well before the free space it had reported
  kSpaceUnknown,   // the free space of the target could not be queried
  kVolumeChanged,  // the target no longer lies on the medium chosen
  kMediumGone,     // the medium stopped answering: removed, or failing as a whole
  kOutOfMemory,    // the run could not get the memory it needs
  kNoWorker,       // no thread could be started for the run
};

struct RunError {
  RunErrorKind kind;
  uint64_t fileNumber = 0;  // the test file it concerns (1 for 1.kst); 0 for none
  std::optional<uint64_t> offset = std::nullopt;  // the byte offset in that file where it applies
  std::optional<unsigned> systemCode = std::nullopt;  // the code of the system call that failed

  bool operator==(const RunError&) const = default;
};
