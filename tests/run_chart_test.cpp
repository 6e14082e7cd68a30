#include "results/run_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/session.h"
#include "results/write_speed_fall.h"
#include "tests/support/session_fixture.h"

namespace {

constexpr int64_t kFrequency = 1000;  // ticks a second

// A run of one slice a MByte, each written at the speed given (MByte/s; 0: not written) and
// read back at 100 MByte/s, intact.
RunMap MapOf(const std::vector<double>& writeSpeeds) {
  RunMap map;
  map.Plan(writeSpeeds.size());
  for (size_t i = 0; i < writeSpeeds.size(); ++i) {
    SliceRecord& s = map.slice[i];
    if (writeSpeeds[i] > 0) {
      s.writtenMB = 1;
      s.writeTicks = static_cast<int64_t>(kFrequency / writeSpeeds[i]);
    }
    s.readMB = 1;
    s.readTicks = kFrequency / 100;
    s.ok = 2048;
  }
  return map;
}

std::vector<double> Speeds(size_t fast, double fastSpeed, size_t slow, double slowSpeed) {
  std::vector<double> speeds(fast, fastSpeed);
  speeds.insert(speeds.end(), slow, slowSpeed);
  return speeds;
}

bool HasText(const Chart& chart, const std::wstring& text) {
  return std::any_of(chart.texts.begin(), chart.texts.end(),
                     [&](const ChartText& t) { return t.text == text; });
}

class RunChart : public testing::Test {
 protected:
  void SetUp() override { ResetSession(); }
  void TearDown() override { ResetSession(); }
};

}  // namespace

// Only a fall to under a fifth of the start that lasts to the end of the run, over more than
// one slice, is a fall.
TEST_F(RunChart, AFallIsOneThatLastsToTheEnd) {
  const struct {
    const char* name;
    std::vector<double> speeds;
    std::optional<size_t> fall;
  } cases[] = {
      {"steady", Speeds(40, 100, 0, 0), std::nullopt},
      {"fast, then a crawl", Speeds(16, 100, 24, 10), 16},
      {"fast, then a fifth", Speeds(16, 100, 24, 20), std::nullopt},
      {"one slow slice at the end", Speeds(39, 100, 1, 1), std::nullopt},
      {"a dip that recovers",
       [] {
         std::vector<double> s = Speeds(16, 100, 8, 10);
         s.insert(s.end(), 16, 100);
         return s;
       }(),
       std::nullopt},
      {"slow from the start", Speeds(0, 0, 40, 10), std::nullopt},
      {"a crawl, then the end of what was written",
       [] {
         std::vector<double> s = Speeds(16, 100, 8, 10);
         s.insert(s.end(), 16, 0);
         return s;
       }(),
       16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunMap map = MapOf(c.speeds);
    EXPECT_EQ(FindWriteSpeedFall(map, map.slices, kFrequency), c.fall);
  }
}

TEST_F(RunChart, DrawsTheSpeedsTheStripTheLegendAndTheFallInEitherLanguage) {
  const RunMap map = MapOf(Speeds(16, 100, 24, 10));
  for (int language : {0, 1}) {
    Language = language;
    const Chart chart = DrawRunChart(map, 40, kFrequency);
    EXPECT_EQ(chart.writeSpeedFallMB, 16u);
    const bool simplified = language == 0;
    for (const wchar_t* text :
         {simplified ? L"写入速度" : L"寫入速度", simplified ? L"读取速度" : L"讀取速度", L"完好",
          simplified ? L"覆盖" : L"覆蓋", simplified ? L"无法读取" : L"無法讀取",
          simplified ? L"尚未读取" : L"尚未讀取", L"速度 (MByte/s)", L"位置 (MByte)",
          simplified ? L"写入速度从 16 MByte 起持续低于开始时的五分之一"
                     : L"寫入速度從 16 MByte 起持續低於開始時的五分之一"}) {
      EXPECT_TRUE(HasText(chart, text)) << "language " << language;
    }
  }
  // Two curves of a point a slice; the strip fills the width of the plot, a rectangle a slice.
  const Chart chart = DrawRunChart(map, 40, kFrequency);
  const auto curves = std::count_if(chart.lines.begin(), chart.lines.end(),
                                    [](const ChartLine& l) { return l.points.size() == 40; });
  EXPECT_EQ(curves, 2);
  const auto strip = std::count_if(chart.rects.begin(), chart.rects.end(), [](const ChartRect& r) {
    return r.fill.red == 0x9c && r.height > 20;
  });
  EXPECT_EQ(strip, 40);
  EXPECT_TRUE(std::any_of(chart.lines.begin(), chart.lines.end(),
                          [](const ChartLine& l) { return l.dashed; }));
}

// A run of a GByte or more is measured in GByte; slices not read yet are grey, damaged ones
// show their classes by their share.
TEST_F(RunChart, ShowsGBytesAndTheShareOfEachClass) {
  RunMap map;
  map.Plan(2048);                                                 // four MByte a slice
  map.slice[0] = {4, 40, 4, 40, 4 * 2048 - 2048, 2048, 0, 0, 0};  // a quarter overwritten
  map.slice[1] = {4, 40, 4, 40, 4 * 2048 - 1, 0, 0, 1, 0};         // one corrupted sector
  const Chart chart = DrawRunChart(map, 2048, kFrequency);
  EXPECT_TRUE(HasText(chart, L"位置 (GByte)"));
  EXPECT_TRUE(HasText(chart, L"2"));
  EXPECT_EQ(chart.writeSpeedFallMB, std::nullopt);
  double overwritten = 0, corrupted = 0, unread = 0;
  for (const ChartRect& r : chart.rects) {
    if (r.fill.red == 0xf0) overwritten += r.height;
    if (r.fill.red == 0xd6 && r.width < 10) corrupted += r.height;
    if (r.fill.red == 0xe4 && r.width < 10) unread += r.width;
  }
  EXPECT_DOUBLE_EQ(overwritten, 22.0 / 4 + 12);  // the quarter of the slice, and the legend's
  EXPECT_DOUBLE_EQ(corrupted, 22.0 / 5);         // one sector shows: a fifth of the strip
  EXPECT_GT(unread, 690);                        // all the rest
}
