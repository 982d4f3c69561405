// The profile curves on the graphic logging screen: points at the pen
// column, the band scrolled once a station is complete, curves broken
// outside the band, the redraw of a line from the data file.
#include "display/curve_plot.h"

#include <gtest/gtest.h>

#include <string>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "graphic_rig.h"

namespace {

std::set<int> rowsOf(std::initializer_list<float> values) {
  const PlotFrame f = plotFrame();
  std::set<int> rows;
  for (float v : values) {
    int y = rowOfValue(v);
    if (y > f.top && y < f.bottom) rows.insert(y);
  }
  return rows;
}

float valueIn(const std::string& s, int slot) {
  for (auto& p : plottedValues(s))
    if (p.slot == slot) return p.value;
  return 0;
}

// Rows lit in column x strictly between rows a and b.
int litBetween(const GraphicRig& rig, int x, int a, int b) {
  int n = 0;
  for (int y : rig.curveRows(x)) n += y > std::min(a, b) && y < std::max(a, b);
  return n;
}

TEST(CurvePlot, PointsScrollJoinAndBreakOutsideTheBand) {
  GraphicRig rig(0, rangeTop());
  saveMode(1);  // Wheel: one reading a tick
  rig.meterSendsCurrent();
  rig.toStandBy();
  const int slot = varyingSlot();
  ASSERT_GE(slot, 0) << "no plotted channel follows the first field";
  const int x = plotFrame().pen;
  const float top = rangeTop();
  const std::string a = stringForValue(0.43f * top), b = stringForValue(0.67f * top),
                    c = stringForValue(1.5f * top), d = stringForValue(0.33f * top);
  const int ya = rowOfValue(valueIn(a, slot)), yb = rowOfValue(valueIn(b, slot)),
            yd = rowOfValue(valueIn(d, slot));
  ASSERT_GT(valueIn(c, slot), cfg.rmax);

  // Readings in Stand-by are shown, not plotted.
  rig.current = a;
  rig.m.advance(1000);
  EXPECT_TRUE(rig.curveRows(x).empty());

  rig.startRecording();
  rig.tick();  // the first reading: a single point, no scroll
  EXPECT_EQ(rig.curveRows(x), rowsOf({valueIn(a, slot)}));
  EXPECT_TRUE(rig.curveRows(x - 2).empty());

  rig.current = b;
  rig.tick();  // the band moved two pixels left; a line joins the two points
  EXPECT_TRUE(rig.curveRows(x - 2).count(ya)) << rig.m.dump();
  EXPECT_TRUE(rig.curveRows(x).count(yb));
  EXPECT_GT(litBetween(rig, x - 1, ya, yb), 0);

  rig.current = c;
  rig.tick();  // above the range: nothing drawn, the curve is broken
  EXPECT_TRUE(rig.curveRows(x).empty());
  EXPECT_TRUE(rig.curveRows(x - 1).empty());
  EXPECT_TRUE(rig.curveRows(x - 2).count(yb));

  rig.current = d;
  rig.tick();  // back inside: a single point again, not joined
  EXPECT_TRUE(rig.curveRows(x).count(yd));
  EXPECT_TRUE(rig.curveRows(x - 1).empty());
  EXPECT_TRUE(rig.curveRows(x - 2).empty());
  EXPECT_TRUE(rig.curveRows(x - 4).count(yb));
  EXPECT_TRUE(rig.curveRows(x - 6).count(ya));
  rig.pause();
  rig.exitStandBy();
  EXPECT_FALSE(rig.m.graphicsOn());
}

TEST(CurvePlot, TwoReadingsAStationScrollAtTheSecond) {
  const MeterModel& m = thisModel();
  if (!m.hasStatus) GTEST_SKIP() << "no trigger on this meter";
  if (!m.separations && !m.dipolesAlternate && !m.componentsAlternate)
    GTEST_SKIP() << "one reading a station only";
  GraphicRig rig(0, rangeTop());
  if (m.separations)
    survey.dipole = 1;
  else if (m.dipolesAlternate)
    survey.dipole = 2;
  else
    survey.component = 0;
  saveMode(2);
  rig.meterSendsCurrent();
  rig.toStandBy();
  ASSERT_EQ(run.numofread, 2);
  const int slot = varyingSlot();
  ASSERT_GE(slot, 0);
  const int x = plotFrame().pen;
  const float top = rangeTop();
  // The trigger held for one string records one reading.
  auto press = [&](float v) {
    const std::string s = stringForValue(v * top);
    const size_t before = rig.readingsIn(rig.dataName);
    rig.current = s;
    rig.current[1] = static_cast<char>(rig.current[1] | 0x40);
    rig.waitForReadings(rig.dataName, before + 1);
    rig.current = s;
    rig.m.advance(300);
    return rowOfValue(valueIn(s, slot));
  };
  rig.startRecording();
  const int y1 = press(0.27f);
  EXPECT_EQ(rig.curveRows(x), std::set<int>{y1});
  const int y2 = press(0.43f);  // completes the station: scrolls first
  EXPECT_TRUE(rig.curveRows(x - 2).count(y1));
  EXPECT_TRUE(rig.curveRows(x).count(y2));
  const int y3 = press(0.63f);  // the next station's first reading: same column
  EXPECT_TRUE(rig.curveRows(x).count(y2));
  EXPECT_TRUE(rig.curveRows(x).count(y3));
  const int y4 = press(0.77f);
  EXPECT_TRUE(rig.curveRows(x).count(y4));
  EXPECT_TRUE(rig.curveRows(x - 2).count(y3));
  EXPECT_TRUE(rig.curveRows(x - 4).count(y1));
  EXPECT_FLOAT_EQ(survey.currStation, 2 * survey.stationInc);
  rig.pause();
  rig.exitStandBy();
}

// A reading's value in the band, by its index: a zigzag, so that
// neighbouring stations differ.
float zigzag(int i) {
  return rangeTop() * (0.23f + 0.05f * static_cast<float>(i % 12));
}

TEST(CurvePlot, RedrawOfALineLongerThanTheScreenKeepsTheNewestStations) {
  GraphicRig rig(0, rangeTop());
  rig.toStandBy();
  const int slot = varyingSlot();
  ASSERT_GE(slot, 0);
  std::vector<std::string> strings;
  for (int i = 0; i < 12; ++i) strings.push_back(stringForValue(zigzag(i)));
  rig.meterSends(100, [&](int i) { return strings[static_cast<size_t>(i % 12)]; });
  const int x = plotFrame().pen;
  const int shown = x / 2 + 1;  // columns pen, pen - 2, ... down to 1
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, static_cast<size_t>(shown + 40), 200000));
  rig.pause();
  std::vector<std::string> stored;
  for (auto& r : rig.records(rig.dataName))
    if (r[0] == 'T') stored.push_back(r.substr(0, 12));
  ASSERT_GT(stored.size(), static_cast<size_t>(shown));

  rig.m.press(Key::F4);  // the same range again: the line is drawn from the file
  rig.m.type("0");
  rig.m.press(Key::Enter);
  rig.m.type(std::to_string(static_cast<int>(rangeTop())));
  rig.m.press(Key::Enter);
  rig.m.advance(300);
  for (int j = 0; j < shown; ++j) {
    const std::string& rec = stored[stored.size() - 1 - static_cast<size_t>(j)];
    const int y = rowOfValue(valueIn(rec + "\r\n", slot));
    EXPECT_TRUE(rig.curveRows(x - 2 * j).count(y)) << "column " << x - 2 * j << ", reading " << j;
  }
  EXPECT_TRUE(rig.curveRows(0).empty()) << "the redraw went past the left edge";
  rig.exitStandBy();
}

void* noMemory(size_t, size_t) {
  return nullptr;
}

struct AllocatorFor {
  explicit AllocatorFor(bool memory) { setImageAllocator(memory ? nullptr : noMemory); }
  ~AllocatorFor() { setImageAllocator(nullptr); }
};

// The same survey with and without memory for the saved images.
std::vector<int> surveyPicture(bool memory) {
  GraphicRig rig(0, rangeTop());  // a clean state, the allocator in it too
  AllocatorFor allocator(memory);
  saveMode(1);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  for (int i = 0; i < 30; ++i) {
    rig.current = stringForValue(zigzag(i));
    rig.tick();
  }
  EXPECT_EQ(run.bandImage != nullptr, memory);
  std::vector<int> band;
  const PlotFrame f = plotFrame();
  for (int y = f.top; y <= f.bottom; ++y)
    for (int x = 0; x <= f.pen; ++x) band.push_back(rig.m.pixel(x, y));
  rig.pause();
  rig.m.press('m');  // a dialog over the plot, and the plot back after it
  EXPECT_TRUE(rig.m.waitForText("Available Memory"));
  rig.m.advance(4000);
  EXPECT_FALSE(rig.m.showsText("Available Memory"));
  EXPECT_TRUE(rig.standBy());
  rig.exitStandBy();
  return band;
}

TEST(CurvePlot, WithoutMemoryForScrollingTheBandIsRedrawnAlike) {
  const std::vector<int> scrolled = surveyPicture(true);
  const std::vector<int> redrawn = surveyPicture(false);
  EXPECT_TRUE(scrolled == redrawn);
}

}  // namespace
