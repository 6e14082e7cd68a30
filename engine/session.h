// The one process-wide record of a test, `TestSession`, and the language switch `Language`.
// The user-interface thread sets the configuration before a run; the worker writes `progress`
// only under `lock`, and other threads read it only through CopyProgress(). Fields marked
// "worker only" are touched by the worker during a run and by the user-interface thread between
// runs. The record lives from static initialisation to program exit.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/alias_map.h"
#include "engine/relaxed.h"
#include "engine/run_error.h"
#include "engine/run_map.h"
#include "engine/space.h"
#include "engine/units.h"
#include "platform/path.h"
#include "platform/text.h"

// The first differing 64-bit word of a verify pass.
struct FirstError {
  uint64_t offset;    // absolute byte offset of the word in the test data
  uint64_t expected;  // the word the pattern puts there
  uint64_t found;     // the word read
};

// What the worker reports while it runs. A value type: readers copy it whole under the lock.
struct TestProgress {
  TestProgress();  // a fresh record: every field zero or false, the counter frequency read

  int64_t perfFrequency;            // counter ticks per second
  Relaxed<bool> stopRequested;      // set by the user interface without the lock
  bool writeStarted;                // a write pass has begun in this run
  Relaxed<bool> writing;            // cleared by the worker without the lock
  uint64_t writtenMB;               // MByte written by the write pass
  int64_t writeStartTime;           // ticks when the write pass began
  int64_t writeNowTime;             // ticks when writtenMB was last advanced
  int64_t writeSampleTicks;         // ticks of the write pass spent in sample checks
  bool lossFound;                   // a sample check of the write pass found data lost
  uint64_t lossFoundAtMB;           // writtenMB when it was found
  bool verifyStarted;               // a verify pass has begun in this run
  Relaxed<bool> verifying;          // cleared by the worker without the lock
  uint64_t verifiedMB;              // MByte checked by the current verify pass
  int64_t verifyStartTime;          // ticks when the current verify pass began
  int64_t verifyNowTime;            // ticks when verifiedMB was last advanced
  uint64_t progressTotalMB;         // MByte of work in the whole run: 100 % of the progress bar
  uint64_t okSectors;               // sectors equal to their own pattern
  uint64_t overwrittenSectors;      // sectors holding the intact pattern of another offset
  uint64_t slightlyChangedSectors;  // 1 to 7 bits differ from their own pattern
  uint64_t corruptedSectors;        // 8 or more bits differ
  uint64_t aliasedOffsets;          // distinct foreign offsets found in overwritten sectors
  uint64_t unreadableSectors;       // sectors that could not be read, even one by one
  uint64_t firstUnreadableOffset;   // absolute offset of the first of them, once there is one
  bool firstErrorSeen;              // firstError holds the first differing word of this pass
  FirstError firstError;
  // No cache could answer a read of the current verify pass: every test file was read with the
  // caches between it and the medium emptied. Meaningful once verifyStarted.
  bool readsFromMedium;
  // The medium refused a write: the write pass ended there, and its data ends at writtenMB.
  bool writeFailed;

  // The verify pass found a sector that is not intact or could not be read: the report is due.
  bool SectorDamageFound() const { return firstErrorSeen || unreadableSectors != 0; }
  // The medium lost or refused data: the verify pass found a damaged sector, a sample check of
  // the write pass found data lost, or the medium refused a write.
  bool DamageFound() const { return SectorDamageFound() || lossFound || writeFailed; }
  // The write pass's start moved on by the time of its sample checks: its speed counts from
  // here, so that it is the medium's write speed alone.
  int64_t WriteSpeedStartTime() const { return writeStartTime + writeSampleTicks; }
};

// A test file's name: as long as the longest name the system takes.
inline constexpr size_t kFileNameChars = kPathChars;
// A message: its text, with room for the name of a test file that it quotes.
inline constexpr size_t kMessageChars = 1000 + kFileNameChars;
inline constexpr size_t kWarningChars = 200;

// An error with the text the user reads.
struct ErrorReport {
  RunError error;
  FixedText<kMessageChars> text;
};

struct TestSessionRecord {
  TestSessionRecord();
  ~TestSessionRecord();
  TestSessionRecord(const TestSessionRecord&) = delete;
  TestSessionRecord& operator=(const TestSessionRecord&) = delete;

  // MByte of test data; 0 means all free space until the run is prepared. The worker may lower
  // it while the user interface reads it, hence atomic. Changed only through SetTestSize.
  Relaxed<uint64_t> sizeMB;
  bool useAllSpace = false;  // the run fills all free space
  // MByte of test data that an interrupted earlier write left and this run keeps: its write pass
  // writes on after them and its verify pass checks them with the rest. 0: new test files.
  uint64_t continueFromMB = 0;
  // The test files that a verify-only run checks end inside their last one: a write that ended
  // early left them, or one of a size that is no multiple of theirs.
  bool testFilesEndEarly = false;
  std::optional<std::wstring> targetPath;  // the target directory; none until one is chosen
  // The medium that held the target when it was chosen (RememberTargetMedium): the file system,
  // none if it could not be reached, and the device beneath it.
  ChosenMedium targetMedium;
  // The size of that volume as last asked while the target lay on it, or SPACE_UNKNOWN: the
  // medium's own size, which texts name even once it is gone. Read and written by either thread.
  Relaxed<uint64_t> targetTotalMB = SPACE_UNKNOWN;
  wchar_t fileName[kFileNameChars] = {};  // test file in process; worker only
  IoBuffer* ioBuffer;                     // null only if it could not be allocated; worker only
  FixedText<kMessageChars> errorText;     // the error that ended the run; read after the notice
  std::optional<RunError> runError;       // its facts; set and read with errorText
  // The first failure of the medium that the run went on past: the write it refused, or the
  // first read that left sectors unreadable. Guarded by `lock`: the user interface shows it
  // while the run goes on.
  std::optional<ErrorReport> mediumFault;
  bool doWrite = false;
  bool doVerify = false;
  bool endless = false;
  // The write pass goes on after a sample check found data lost, instead of ending there.
  bool writeOnAfterLoss = false;
  std::mutex lock;  // guards `progress`, `runMap`, `mediumFault` and `warningText`
  TestProgress progress;
  RunMap runMap;      // the run by position; laid out when the run is prepared
  AliasMap aliasMap;  // worker only

  // The partial-capacity warning; replaced by SetWarningText and read through CopyWarningText.
  FixedText<kWarningChars> warningText;
};

extern TestSessionRecord TestSession;

// Selects the variant of every user-visible text: 1 selects the second variant, any other
// value the first. Set by the user interface, never while a run is in progress.
extern int Language;

struct TextPair {
  const wchar_t* language0;
  const wchar_t* language1;
};
const wchar_t* PickText(const TextPair& text);
// The text `format` picks, with `a`, `b` and `c` in its %ls places in turn.
std::wstring PickFormatted(const TextPair& format, const std::wstring& a,
                           const std::wstring& b = L"", const std::wstring& c = L"");

// The shared progress as of one moment, copied under the lock.
TestProgress CopyProgress();

// The current warning, copied under the lock: the worker may replace it during a run.
FixedText<kWarningChars> CopyWarningText();

// The run by position as of one moment, copied under the lock.
RunMap CopyRunMap();

// The medium's fault, copied under the lock: the worker may record it during a run.
std::optional<ErrorReport> CopyMediumFault();
