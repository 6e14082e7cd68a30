// A chart (run_chart.h) as an SVG document in UTF-8, for kestrum-cli's --map.
#pragma once

#include <string>

#include "results/run_chart.h"

std::string ChartSvg(const Chart& chart);
