/*
 * Builds a chart of a run from its RunMap without any toolkit: ChartBuilder adds the background,
 * the title, the speed axis, the position axis, the write and read curves, the class strip, the
 * mark of a lasting write-speed fall, and the legend, in that order, into one Chart. SpeedAxis has
 * to run before anything is placed by Y, because it sets top_, the speed at the plot's top.
 * Positions go through X in MByte and are labelled in GByte from 1024 MByte on.
 * DrawCurrentRunChart charts the session's map with its size and the clock's frequency.
 */
#include "results/run_chart.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>

#include "engine/session.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "results/slice_speed.h"
#include "results/write_speed_fall.h"

namespace {

// The canvas and the places in it.
constexpr double kWidth = 800, kHeight = 470;
// The plot area; the class strip sits just below it, the position labels below the strip, and the
// legend lower still.
constexpr double kPlotLeft = 80, kPlotRight = 780, kPlotTop = 50, kPlotBottom = 300;
constexpr double kStripTop = 312, kStripHeight = 22;
constexpr double kAxisLabelsY = kStripTop + kStripHeight + 16;
constexpr double kLegendTop = 392;
constexpr double kTextSize = 12, kTitleSize = 15;

constexpr ChartColor kInk = {0x20, 0x20, 0x20};
constexpr ChartColor kGrid = {0xdd, 0xdd, 0xdd};
constexpr ChartColor kBackground = {0xff, 0xff, 0xff};
constexpr ChartColor kWriteColor = {0x1f, 0x5f, 0xbf};
constexpr ChartColor kReadColor = {0x2a, 0x9d, 0x3a};
constexpr ChartColor kFallColor = {0xc0, 0x30, 0x30};

// The classes of the strip, in the order they stack and the legend names them.
struct ClassStyle {
  // A pointer to the SliceRecord count of the class; the null entry's height is what the others
  // leave unaccounted.
  uint64_t SliceRecord::*count;  // null: the sectors not yet read
  ChartColor color;
  TextPair name;
};
// The null entry must stay last: Strip gives it the slice's sectors minus all counted before it.
constexpr ClassStyle kClasses[] = {
    {&SliceRecord::ok, {0x9c, 0xd8, 0x9c}, {L"完好", L"完好"}},
    {&SliceRecord::overwritten, {0xf0, 0x8c, 0x1e}, {L"覆盖", L"覆蓋"}},
    {&SliceRecord::slightlyChanged, {0xe8, 0xd0, 0x2a}, {L"略有变化", L"略有變化"}},
    {&SliceRecord::corrupted, {0xd6, 0x27, 0x28}, {L"已损坏", L"已損壞"}},
    {&SliceRecord::unreadable, {0x55, 0x22, 0x77}, {L"无法读取", L"無法讀取"}},
    {nullptr, {0xe4, 0xe4, 0xe4}, {L"尚未读取", L"尚未讀取"}},
};

constexpr TextPair kTitle = {L"按位置的速度和扇区状态", L"按位置的速度和扇區狀態"};
constexpr TextPair kSpeedAxis = {L"速度 (MByte/s)", L"速度 (MByte/s)"};
constexpr TextPair kPositionAxis = {L"位置 (%ls)", L"位置 (%ls)"};
constexpr TextPair kWriteSpeed = {L"写入速度", L"寫入速度"};
constexpr TextPair kReadSpeed = {L"读取速度", L"讀取速度"};
constexpr TextPair kFallNote = {L"写入速度从 %ls %ls 起持续低于开始时的五分之一",
                                L"寫入速度從 %ls %ls 起持續低於開始時的五分之一"};

// A round step for about `count` ticks up to `top`: 1, 2 or 5 times a power of ten.
double TickStep(double top, int count) {
  // rough must be above zero for log10, which is why callers pass 1 in place of zero. Example: top
  // 23 and count 5 give rough 4.6 and power 1, so the step is 5; top 37 gives rough 7.4, which
  // none of 1, 2 or 5 reaches.
  const double rough = top / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  // Reached when even 5 times the power is below rough, as in the 7.4 case, which gets a step of
  // 10.
  return 10 * power;
}

std::wstring Number(double value) {
  wchar_t text[32];
  // %.6g drops trailing zeros: 1024 prints as "1024" and 0.5 as "0.5".
  FormatText(text, 32, L"%.6g", value);
  return text;
}

class ChartBuilder {
 public:
  ChartBuilder(const RunMap& map, uint64_t sizeMB, int64_t frequency)
      : map_(map), sizeMB_(sizeMB), frequency_(frequency), slices_(map.SlicesCovering(sizeMB)) {
    // Positions in GByte from 1 GByte on, in MByte below.
    inGB_ = sizeMB >= 1024;
    unitMB_ = inGB_ ? 1024 : 1;
  }

  Chart Build() {
    chart_.width = kWidth;
    chart_.height = kHeight;
    chart_.rects.push_back({0, 0, kWidth, kHeight, kBackground});
    chart_.texts.push_back({{kWidth / 2, 24}, ChartTitle(), TextAnchor::kMiddle, kTitleSize, kInk});
    SpeedAxis();
    PositionAxis();
    Curves();
    Strip();
    Fall();
    Legend();
    return chart_;
  }

 private:
  double X(double mb) const {
    // A size of zero is treated as 1 to avoid dividing by zero. With 1000 MByte, 500 lands at 80 +
    // 700 × 0.5 = 430.
    const double span = static_cast<double>(std::max<uint64_t>(sizeMB_, 1));
    return kPlotLeft + (kPlotRight - kPlotLeft) * mb / span;
  }
  // A speed of top_ lands at kPlotTop and zero at kPlotBottom; top_ stays 1 until SpeedAxis sets
  // it.
  double Y(double speed) const { return kPlotBottom - (kPlotBottom - kPlotTop) * speed / top_; }

  void SpeedAxis() {
    double fastest = 0;
    for (size_t i = 0; i < slices_; ++i) {
      // The fastest speed of either pass sets the scale; a slice without a speed counts as 0.
      fastest = std::max({fastest, WriteSpeedOf(map_.slice[i], frequency_).value_or(0),
                          ReadSpeedOf(map_.slice[i], frequency_).value_or(0)});
    }
    // A fastest speed of 37 gives step 10 and top_ 40; with no speed at all, the axis runs from 0
    // to 1.
    const double step = TickStep(fastest > 0 ? fastest : 1, 5);
    top_ = step * std::ceil((fastest > 0 ? fastest : 1) / step);
    // Half a step of slack keeps the top tick even when repeated adding of step falls just short
    // of top_.
    for (double tick = 0; tick <= top_ + step / 2; tick += step) {
      chart_.lines.push_back({{{kPlotLeft, Y(tick)}, {kPlotRight, Y(tick)}}, kGrid, 1});
      chart_.texts.push_back(
          {{kPlotLeft - 6, Y(tick) + 4}, Number(tick), TextAnchor::kEnd, kTextSize, kInk});
    }
    chart_.lines.push_back({{{kPlotLeft, kPlotTop}, {kPlotLeft, kPlotBottom}}, kInk, 1});
    chart_.texts.push_back({{kPlotLeft - 6, kPlotTop - 12},
                            PickText(kSpeedAxis),
                            TextAnchor::kStart,
                            kTextSize,
                            kInk});
  }

  void PositionAxis() {
    chart_.lines.push_back({{{kPlotLeft, kPlotBottom}, {kPlotRight, kPlotBottom}}, kInk, 1});
    const double span = static_cast<double>(sizeMB_) / unitMB_;
    // Whole MByte below a GByte: a slice is never less.
    const double step = std::max(inGB_ ? 0.0 : 1.0, TickStep(span > 0 ? span : 1, 8));
    // The slack of a thousandth of a step lets the last tick survive rounding.
    for (double tick = 0; tick <= span + step / 1000; tick += step) {
      const double x = X(tick * unitMB_);
      chart_.lines.push_back({{{x, kPlotBottom}, {x, kPlotBottom + 4}}, kInk, 1});
      chart_.texts.push_back(
          {{x, kAxisLabelsY}, Number(tick), TextAnchor::kMiddle, kTextSize, kInk});
    }
    wchar_t label[64];
    FormatText(label, 64, PickText(kPositionAxis), inGB_ ? L"GByte" : L"MByte");
    chart_.texts.push_back(
        {{kPlotRight, kAxisLabelsY + 18}, label, TextAnchor::kEnd, kTextSize, kInk});
  }

  // One curve for each stretch of slices the pass reached.
  void Curve(std::optional<double> (*speedOf)(const SliceRecord&, int64_t), ChartColor color) {
    ChartLine curve{{}, color, 2};
    // The extra pass at i == slices_ carries no speed, which flushes the last open stretch into
    // the chart.
    for (size_t i = 0; i <= slices_; ++i) {
      const std::optional<double> speed =
          i < slices_ ? speedOf(map_.slice[i], frequency_) : std::nullopt;
      if (speed) {
        // Each point sits at the middle of its slice, held within sizeMB: with sliceMB 64, slice 2
        // plots at 160 MByte.
        const double middle = (static_cast<double>(i) + 0.5) * static_cast<double>(map_.sliceMB);
        curve.points.push_back({X(std::min(middle, static_cast<double>(sizeMB_))), Y(*speed)});
      } else if (!curve.points.empty()) {
        chart_.lines.push_back(curve);
        curve.points.clear();
      }
    }
  }

  void Curves() {
    Curve(WriteSpeedOf, kWriteColor);
    Curve(ReadSpeedOf, kReadColor);
  }

  // Each slice stacks its classes from the top by their share of its sectors; a class found at
  // all takes a fifth of the strip at least, so that one damaged sector among thousands shows.
  void Strip() {
    constexpr double kLeast = kStripHeight / 5;
    constexpr size_t kCount = std::size(kClasses);
    for (size_t i = 0; i < slices_; ++i) {
      const SliceRecord& s = map_.slice[i];
      const uint64_t startMB = i * map_.sliceMB;
      const uint64_t endMB = std::min(sizeMB_, startMB + map_.sliceMB);
      const double left = X(static_cast<double>(startMB)), right = X(static_cast<double>(endMB));
      // 2048 sectors of 512 bytes to the MByte; a final partial slice counts only its MByte within
      // sizeMB.
      const double sectors = static_cast<double>((endMB - startMB) * 2048);
      double counts[kCount];
      double counted = 0;
      for (size_t c = 0; c < kCount; ++c) {
        // The not-yet-read class is the remainder, held at zero or above.
        counts[c] = kClasses[c].count ? static_cast<double>(s.*kClasses[c].count)
                                      : std::max(0.0, sectors - counted);
        counted += counts[c];
      }
      // The intact share (the first) gives up what the others need to show.
      double heights[kCount];
      double others = 0;
      for (size_t c = 1; c < kCount; ++c) {
        // Example: a 64 MByte slice has 131072 sectors; with 1 corrupted and 31071 unread,
        // corrupted gets the least 4.4 and unread about 5.2, leaving 12.4 for intact.
        heights[c] = counts[c] > 0 ? std::max(kLeast, kStripHeight * counts[c] / sectors) : 0;
        others += heights[c];
      }
      // Only where the least heights together exceed the strip are they shrunk to fit, and then
      // intact gets nothing.
      const double scale = others > kStripHeight ? kStripHeight / others : 1;
      heights[0] = counts[0] > 0 ? kStripHeight - std::min(others, kStripHeight) : 0;
      double top = kStripTop;
      // The classes stack downward from kStripTop in kClasses order, and empty classes take no
      // space.
      for (size_t c = 0; c < kCount; ++c) {
        const double height = c == 0 ? heights[c] : heights[c] * scale;
        if (height <= 0) continue;
        chart_.rects.push_back({left, top, right - left, height, kClasses[c].color});
        top += height;
      }
    }
  }

  void Fall() {
    const std::optional<size_t> fall = FindWriteSpeedFall(map_, slices_, frequency_);
    if (!fall) return;
    // The fall is a slice index; its mark stands at that slice's start, and the MByte value is
    // also stored on the chart for its callers.
    const uint64_t atMB = *fall * map_.sliceMB;
    chart_.writeSpeedFallMB = atMB;
    const double x = X(static_cast<double>(atMB));
    chart_.lines.push_back({{{x, kPlotTop}, {x, kPlotBottom}}, kFallColor, 1.5, true});
    wchar_t note[200];
    // The note gives the position in the axis's unit, for example 2048 MByte as "2" GByte.
    FormatText(note, 200, PickText(kFallNote), Number(static_cast<double>(atMB) / unitMB_).c_str(),
               inGB_ ? L"GByte" : L"MByte");
    chart_.texts.push_back(
        {{kPlotRight, kPlotTop - 12}, note, TextAnchor::kEnd, kTextSize, kFallColor});
  }

  void Legend() {
    double x = kPlotLeft;
    double y = kLegendTop;
    // An entry: its swatch, its name (a Chinese character is about as wide as the font is
    // high) and a gap; a line full, the next begins below.
    auto entry = [&](const wchar_t* name, auto&& swatch) {
      // The width is 22 for the swatch and its gap, one font height for each character, and 16
      // after: a name of four characters takes 86.
      const double width = 22 + kTextSize * static_cast<double>(std::wcslen(name)) + 16;
      if (x + width > kPlotRight) {
        x = kPlotLeft;
        y += 24;
      }
      // The swatch is given the entry's left edge and the line through its middle, which the
      // name's baseline sits 4 below.
      swatch(x, y);
      chart_.texts.push_back({{x + 22, y + 4}, name, TextAnchor::kStart, kTextSize, kInk});
      x += width;
    };
    // The curves come first, then the classes in the order they stack in the strip.
    for (const auto& curve : {std::pair{kWriteSpeed, kWriteColor}, {kReadSpeed, kReadColor}}) {
      entry(PickText(curve.first), [&](double left, double middle) {
        chart_.lines.push_back({{{left, middle}, {left + 16, middle}}, curve.second, 2});
      });
    }
    for (const ClassStyle& style : kClasses) {
      entry(PickText(style.name), [&](double left, double middle) {
        chart_.rects.push_back({left, middle - 6, 16, 12, style.color});
      });
    }
  }

  const RunMap& map_;
  const uint64_t sizeMB_;
  const int64_t frequency_;
  const size_t slices_;
  bool inGB_ = false;
  double unitMB_ = 1;
  double top_ = 1;  // the speed at the top of the plot
  Chart chart_;
};

}  // namespace

Chart DrawRunChart(const RunMap& map, uint64_t sizeMB, int64_t frequency) {
  return ChartBuilder(map, sizeMB, frequency).Build();
}

// The map passed here lives until DrawRunChart returns, which covers the builder's use of its
// reference.
Chart DrawCurrentRunChart() {
  return DrawRunChart(CopyRunMap(), TestSession.sizeMB, PerfFrequency());
}

const wchar_t* ChartTitle() { return PickText(kTitle); }
