// The one line of live progress that kestrum-cli shows: each pass that has begun with its
// amount, time with the remaining time, and speed, as the progress dialog shows them, and the
// share of the run done.
#pragma once

#include <string>

#include "results/progress_report.h"

std::wstring LiveLine(const ProgressView& view);
