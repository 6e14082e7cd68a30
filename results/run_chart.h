// The chart of a run by position, as a description that knows no toolkit, in the current
// `Language`: the write and read speed along the position in the test data, beneath them a
// strip coloured by the classes found in each slice, axes with units, a legend, and the mark of
// a lasting fall of the write speed. Shapes in a canvas of fixed units; the desktop program draws
// them with its toolkit's painter, kestrum-cli writes them as SVG (chart_svg.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_map.h"

struct ChartColor {
  uint8_t red, green, blue;
};

struct ChartPoint {
  double x, y;
};

struct ChartRect {
  double x, y, width, height;
  ChartColor fill;
};

struct ChartLine {
  std::vector<ChartPoint> points;  // two for a segment, more for a curve
  ChartColor color;
  double width;
  bool dashed = false;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

struct ChartText {
  ChartPoint at;  // the baseline's start, middle or end
  std::wstring text;
  TextAnchor anchor;
  double size;  // the font's height in canvas units
  ChartColor color;
};

// Drawn in this order: the rectangles, the lines, the texts.
struct Chart {
  double width = 0, height = 0;
  std::vector<ChartRect> rects;
  std::vector<ChartLine> lines;
  std::vector<ChartText> texts;
  std::optional<uint64_t> writeSpeedFallMB;  // where the mark of a fall stands, if it does
};

// The chart of the first `sizeMB` MByte of `map`, whose times count `frequency` ticks a second.
Chart DrawRunChart(const RunMap& map, uint64_t sizeMB, int64_t frequency);

// The chart of the run that TestSession holds, as of now. User-interface thread.
Chart DrawCurrentRunChart();

// The chart's title, which a window showing it takes as its caption too.
const wchar_t* ChartTitle();
