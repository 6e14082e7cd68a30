/*
 * Writes a chart as one SVG document: a root element sized and view-boxed to the chart, then all
 * rectangles, then all polylines, then all texts, one element per line. SVG paints in document
 * order, so texts land above lines and lines above rectangles.
 */
#include "results/chart_svg.h"

#include <cstdio>

#include "platform/text.h"

namespace {

// Six hex digits: red 255, green 128, blue 0 gives #ff8000.
std::string Color(ChartColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// Every coordinate and size gets two decimals, so 3.14159 becomes "3.14".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Only &, < and > are replaced, since the text goes into element content and never into a quoted
// attribute.
std::string Escaped(const std::wstring& text) {
  std::string escaped;
  for (char c : ValidUtf8FromWide(text.c_str())) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// kEnd, and any value outside the enum, give "end".
const char* Anchor(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::kStart:
      return "start";
    case TextAnchor::kMiddle:
      return "middle";
    case TextAnchor::kEnd:
      break;
  }
  return "end";
}

}  // namespace

std::string ChartSvg(const Chart& chart) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"" +
      Number(chart.width) + "\" height=\"" + Number(chart.height) + "\" viewBox=\"0 0 " +
      Number(chart.width) + " " + Number(chart.height) + "\" font-family=\"sans-serif\">\n";
  for (const ChartRect& r : chart.rects) {
    svg += "<rect x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" + Number(r.width) +
           "\" height=\"" + Number(r.height) + "\" fill=\"" + Color(r.fill) +
           "\" shape-rendering=\"crispEdges\"/>\n";
  }
  for (const ChartLine& line : chart.lines) {
    // Dashed lines draw 6 units and skip 4, and the points are written as "x,y" pairs separated by
    // blanks.
    svg += "<polyline fill=\"none\" stroke=\"" + Color(line.color) + "\" stroke-width=\"" +
           Number(line.width) + "\"" + (line.dashed ? " stroke-dasharray=\"6 4\"" : "") +
           " points=\"";
    for (size_t i = 0; i < line.points.size(); ++i) {
      svg += (i ? " " : "") + Number(line.points[i].x) + "," + Number(line.points[i].y);
    }
    svg += "\"/>\n";
  }
  for (const ChartText& t : chart.texts) {
    svg += "<text x=\"" + Number(t.at.x) + "\" y=\"" + Number(t.at.y) + "\" font-size=\"" +
           Number(t.size) + "\" text-anchor=\"" + Anchor(t.anchor) + "\" fill=\"" + Color(t.color) +
           "\">" + Escaped(t.text) + "</text>\n";
  }
  return svg + "</svg>\n";
}
