// Starting a test: checks the target directory and the size asked for, refuses with the reason
// or notes what the run will not cover or cannot prove (reads that a cache beyond this program's
// reach may answer), and stores the run's parameters in TestSession. Both front ends decide a
// start here and show what it hands back: the main dialog in message boxes (ui/start_buttons.h),
// kestrum-cli on its output. User-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "target/target_status.h"

// What the user asked for.
struct StartChoice {
  bool write;                      // write and verify; else verify the test files there
  std::optional<uint64_t> sizeMB;  // MByte to write; none: all free space
  bool endless;                    // repeat the verify pass until a stop or a wrong bit
  // Write on after the test files of an earlier write that ended early (write_on.h), up to
  // sizeMB in all, instead of refusing them; where there are none, write new ones.
  bool continueWrite = false;
};

enum class StartRefusal {
  kNone,              // the run may start: its parameters are stored
  kTestFilesPresent,  // a write test over test files, not continued or not to be continued
  kTestFilesDamaged,  // a verify test of a set whose sizes are wrong
  kSizeZero,          // nothing to write, all the free space of a full medium included
  // Continuing test files that hold the size chosen already, or that fill the medium.
  kNothingToContinue,
  kNotEnoughSpace,  // more than the free space
  kNotOffered,      // the target offers no such start; its status line says why
  // The medium went away, or the target now lies on another volume: found by the target's status
  // or while the test files were read. Not a refusal but an error (kestrum-cli exits with 2).
  kMediumGone,
  kVolumeChanged,
};

struct StartDecision {
  StartRefusal refusal = StartRefusal::kNone;
  std::wstring refusalText;        // the refusal; for kNotOffered, the target's status line
  bool refreshTarget = false;      // the refusal concerns the test files, which the status shows
  std::optional<uint64_t> freeMB;  // with kNotEnoughSpace, or that reason: the room to ask next
  // With kTestFilesPresent, where the files may be continued and continuing them would start
  // the run chosen: the question that offers it.
  std::optional<std::wstring> continueQuestion;
  std::vector<std::wstring> notes;  // what the user is told before the run, in order

  // The start could not be made for want of the medium chosen: an error rather than a refusal.
  bool MediumLost() const {
    return refusal == StartRefusal::kMediumGone || refusal == StartRefusal::kVolumeChanged;
  }
};

// Decides a start in the current Language. `status`: the target's status judged before, whose
// offered starts bound this one after the refusals about test files in the way; null where the
// front end offers only those starts anyway (the main dialog enables only their buttons).
// REQUIRES: a target is chosen.
StartDecision DecideStart(const StartChoice& choice, const TargetStatus* status);

// The size typed into the size field or given to kestrum-cli, in MByte: a plain decimal number
// (ParseDecimal), so that both front ends take the same sizes.
std::optional<uint64_t> ParseSizeMB(const std::wstring& text);
