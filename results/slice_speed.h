// The speeds over one slice of the run by position, in MByte per second; none where the pass
// did not reach the slice. Shared by the chart, the mark of a fall and kestrum-cli's map.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/run_map.h"

std::optional<double> WriteSpeedOf(const SliceRecord& slice, int64_t frequency);
std::optional<double> ReadSpeedOf(const SliceRecord& slice, int64_t frequency);
