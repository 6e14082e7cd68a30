// What a failure of a test file or of the target means: the one place that tells a medium that
// went away from a damaged one, and both from an error of this program's own. Every failed open,
// read, write, sync, size query and sample is judged here before anything is counted, so that no
// failure site decides alone. The worker during a run, the user-interface thread between runs.
#pragma once

#include "platform/error_meaning.h"
#include "platform/volume.h"

// No system error code: the data read back short or wrong, or a file was missing.
inline constexpr unsigned kNoSystemCode = 0;

enum class Failure {
  kMediumGone,     // the medium went away: the run ends, counting and claiming nothing
  kVolumeChanged,  // the target lies on another volume now: nothing more is written there
  // This program's own or its system's (busy, out of descriptors or memory, no permission, a
  // full volume): an error, never damage, loss or stray files.
  kOwnError,
  // The medium answers and failed this request, or lacked the file: the failure site counts it
  // as the medium's (damaged sectors, a refused write, data lost or missing, stray files).
  kMediumFailed,
};

// The rule: a failure whose code means `meaning` while the medium is in `state`.
Failure ClassifyFailure(ErrorMeaning meaning, MediumState state);

// Judges the failure of system code `code` (or kNoSystemCode) on the target: asks the system now
// whether the medium chosen still answers there. REQUIRES: a target is chosen.
Failure JudgeFailure(unsigned code);
