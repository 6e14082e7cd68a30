// The judgement of the target directory: its path, its free space, the test files already
// in it, and which kind of test may start there: writing into a directory free of test files
// that can hold new ones, or on after a complete set (write_on.h), verifying only a complete set
// without a gap in its numbers. The
// only place where that is decided; the main dialog shows it (RefreshTargetStatus) and
// kestrum-cli starts by it. A target that cannot be reached, whose test-file names would not fit,
// that now lies on another medium than the one chosen, or that is no directory offers no test.
// The quick probe is offered for a target that can be reached on a removable medium, whatever
// its test files.
// User-interface thread, never during a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/failure.h"
#include "engine/space.h"

enum class TargetState {
  kNoTarget,          // no directory chosen yet
  kInaccessible,      // its free space cannot be queried: the medium may be gone
  kPathTooLong,       // the names of its test files would not fit
  kVolumeChanged,     // it lies on another medium than the one chosen
  kMediumGone,        // its medium went away: no longer listed, unmounted, or no longer answering
  kNotDirectory,      // what was chosen is a file or another thing that holds no files
  kNotWritable,       // no test files, and none can be created: read-only, or no permission
  kNoTestFiles,       // a write test may start
  kStrayTestFiles,    // *.kst entries that form no complete set, to be deleted first
  kTestFilesWithGap,  // a set, and a test file numbered past a gap after it: deleted first too
  kTestFilesPresent,  // a complete set, which a verify test may check and a write test continue
};

struct TargetStatus {
  TargetState state = TargetState::kNoTarget;
  std::wstring pathLabel;  // the target path, or the text that says none is chosen
  // The caption of the all-space choice, with the free space where it is known; none while no
  // target is chosen, when the caption stays as it is.
  std::optional<std::wstring> allSpaceCaption;
  std::wstring fileStatus;          // the status line; where a start is not offered, it says why
  uint64_t freeMB = SPACE_UNKNOWN;  // what the all-space caption names
  uint64_t testFilesMB = 0;         // the test data of a complete set, as the status line names it
  // The whole removable device that holds the target (RemovableDeviceOf), which the quick probe
  // may take; empty where the target lies on none or cannot be reached.
  std::string probeDevice;

  bool RefreshOffered() const { return state != TargetState::kNoTarget; }
  // Over a complete set, a write test asks first whether to continue it.
  bool WriteOffered() const {
    return state == TargetState::kNoTestFiles || state == TargetState::kTestFilesPresent;
  }
  bool VerifyOffered() const { return state == TargetState::kTestFilesPresent; }
  bool ProbeOffered() const { return !probeDevice.empty(); }
};

// Judges TestSession.targetPath afresh, in the current Language. A failure to open or measure its
// test files is judged (JudgeFailure) before any of them counts as stray.
TargetStatus JudgeTarget();

// The status of a target whose medium went away (kMediumGone) or that now lies on another volume
// (kVolumeChanged), in the current Language; none for any other failure.
std::optional<TargetStatus> MediumLostStatus(Failure failure);

// The status line of a set followed by a gap: test file `number` is missing.
std::wstring MissingTestFileText(uint64_t number);
