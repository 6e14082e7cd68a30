// A lasting fall of the write speed: the mark of a medium that writes into a small fast cache
// and then crawls, which an average hides. A note on the chart, never a verdict by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/run_map.h"

// The first of the first `slices` slices from which on every slice written was written at under
// a fifth of the speed of the run's start (its first 1024 MByte, or its first quarter where that
// is less), at least two slices of them and all after the start; none where the speed never fell
// so for good.
std::optional<size_t> FindWriteSpeedFall(const RunMap& map, size_t slices, int64_t frequency);
