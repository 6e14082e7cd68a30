// The errors of reading a test file back, as a run reports them: the verify pass and the sample
// checks of the write pass end a run with the same texts and facts. Worker thread: the file is
// the one named in TestSession.fileName.
#pragma once

#include <cstdint>

#include "engine/session.h"

// Test file `number` could not be opened for reading, or its size could not be had.
ErrorReport OpenErrorReport(uint64_t number, unsigned code);

// Test file `number` could not be read at byte `position`.
ErrorReport ReadErrorReport(uint64_t number, uint64_t position, unsigned code);
