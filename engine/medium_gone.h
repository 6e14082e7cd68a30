// The end of a run whose medium went away or whose target moved to another volume. Worker
// thread.
#pragma once

#include "engine/failure.h"

// Judges the failure of system code `code` (JudgeFailure) and ends the run where the medium went
// away (mediumGone) or the target now lies on another volume (volumeChanged), so that a pulled
// medium is neither counted as damaged nor written past. Returns the judgement otherwise:
// kOwnError or kMediumFailed. With kNoSystemCode it asks whether the medium still answers.
Failure EndRunIfMediumGone(unsigned code);
