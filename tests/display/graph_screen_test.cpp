// The frame of the graphic logging screen: border lines, the grid of the
// display range, the scale labels.
#include "display/graph_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <span>
#include <string>

#include "core/build.h"
#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/plot_state.h"
#include "edition_under_test.h"
#include "graphic_rig.h"
#include "platform/machine/font8x8.h"
#include "platform/machine/keyboard.h"

namespace {

// graphScreen on its own, for a range, as the logging run draws it.
void drawFrame(SimMachine& m, float rmin, float rmax) {
  // The range, display type and file name are globals, so they are set before the program starts.
  // The getch at its end keeps it waiting for a key, so the finished frame can be read pixel by
  // pixel.
  cfg.displayType = 1;
  cfg.rmin = rmin;
  cfg.rmax = rmax;
  std::strcpy(dat.datafile, "122114A.R57");
  m.start([] {
    startGraphScreen("");
    graphScreen(kStandBy);
    pc::getch();
  });
}

// True for the two bands of eight pixel rows that hold the scale labels. Glyph pixels there could
// pass for grid lines, so gridOf skips these rows.
bool labelRow(int y) {
  const PlotFrame f = plotFrame();
  const int bottomLabel = (f.lastrow - 4) * 8 - 1;
  return (y >= f.top + 2 && y < f.top + 10) || (y >= bottomLabel && y < bottomLabel + 8);
}

// Rows of the band with grid pixels, and those of them drawn solid.
struct Grid {
  std::set<int> rows, solid;
};
// Column 1 decides whether a row belongs to the grid. Such a row must then be lit in every odd
// column up to lastx - 2, and counts as solid when the even columns are lit too.
Grid gridOf(const SimMachine& m) {
  const PlotFrame f = plotFrame();
  Grid g;
  for (int y = f.top + 1; y < f.bottom; ++y) {
    if (labelRow(y) || m.pixel(1, y) == 0) continue;
    g.rows.insert(y);
    bool odd = true, even = true;
    // The conditional picks the flag to update, so a single dark pixel clears the flag of its own
    // parity for good.
    for (int x = 1; x <= f.lastx - 2; ++x) (x % 2 ? odd : even) &= m.pixel(x, y) != 0;
    EXPECT_TRUE(odd) << "row " << y << " lacks pixels in odd columns";
    if (even) g.solid.insert(y);
  }
  return g;
}

// The pixels at (x, y) are the glyphs of text, drawn in the plot colour.
std::string textAt(const SimMachine& m, int x, int y, const std::string& text) {
  // Dark pixels of each 8x8 cell are compared as well as lit ones, so a stray line through a label
  // is a mismatch. The high bit of a glyph row is its leftmost pixel.
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = pc::cgaGlyph(static_cast<unsigned char>(text[i]));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        bool on = rows[r] & (0x80 >> c);
        if ((m.pixel(x + 8 * static_cast<int>(i) + c, y + r) != 0) != on)
          return "'" + text + "' differs at (" + std::to_string(x + 8 * static_cast<int>(i) + c) +
                 ", " + std::to_string(y + r) + ")";
      }
  }
  return "";
}

struct GridCase {
  float rmin, rmax;
  std::array<int, 4> rows;  // -1: no more
  int solid;                // -1: none
};
constexpr GridCase kAllegroGrids[] = {
    {0, 100, {143, 111, 80, 48}, -1},
    {-20, 80, {143, 111, 80, 48}, 143},  // zero, 20, 40, 60
    {-100, 100, {96, 56, 135, -1}, 96},
    {-80, 20, {143, 111, 80, 48}, -1},  // zero in the upper half: the fixed grid
};
constexpr GridCase kPro4000Grids[] = {
    {0, 100, {85, 68, 51, 34}, -1},
    {-100, 100, {60, 38, 81, -1}, 60},
};
constexpr ComputerTable<std::span<const GridCase>> kGrids({
    {ComputerId::Allegro, kAllegroGrids},
    {ComputerId::Pro4000, kPro4000Grids},
});

TEST(GraphScreen, GridOfTheRange) {
  for (const GridCase& c : onThisComputer(kGrids)) {
    SimMachine m;
    drawFrame(m, c.rmin, c.rmax);
    const PlotFrame f = plotFrame();
    for (int x = 0; x <= f.lastx; ++x) {
      ASSERT_NE(m.pixel(x, f.top), 0) << "top border at " << x;
      ASSERT_NE(m.pixel(x, f.bottom), 0) << "bottom border at " << x;
    }
    std::set<int> rows;
    for (int y : c.rows)
      if (y >= 0) rows.insert(y);
    const Grid g = gridOf(m);
    EXPECT_EQ(g.rows, rows) << c.rmin << ".." << c.rmax;
    EXPECT_EQ(g.solid, c.solid < 0 ? std::set<int>{} : std::set<int>{c.solid})
        << c.rmin << ".." << c.rmax;
    EXPECT_EQ(plot.iyp[0], static_cast<int>(rows.size()));
  }
}

// Labels end at the right edge: four characters at lastx - 31, three one
// cell further right, five one cell further left. An end too large for its
// thousands to show in four cells shows its leading digit and power of ten,
// truncated at the precision the end is kept in (1e12 is 999999995904).
TEST(GraphScreen, ScaleLabelsAndTheirShift) {
  struct LabelCase {
    float rmin, rmax;
    std::string top, bottom;
    int topLeft, bottomLeft;  // pixels left of lastx the label starts
  };
  const LabelCase cases[] = {
      {0, 100, " 100", "   0", 31, 31},           {0, 20000, "20K", "   0", 23, 31},
      {0, 5000, "5000", "   0", 31, 31},          {-5000, 5000, "5000", "-5K", 31, 23},
      {0, 150000, "150K", "   0", 31, 31},        {100, 999999, "999K", " 100", 31, 31},
      {-99999, -1000, "-1K", "-99K", 23, 31},     {3.4e38f, 3.40282e38f, "3e38", "3e38", 31, 31},
      {0, 2.9e6f, "2e6", "   0", 23, 31},         {-2e5f, 0, "   0", "-2e5", 31, 31},
      {-3.5e12f, 1e12f, "1e12", "-3e12", 31, 39},
  };
  const PlotFrame f = plotFrame();
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rmin) + " .. " + std::to_string(c.rmax));
    SimMachine m;
    drawFrame(m, c.rmin, c.rmax);
    const int bottomY = (f.lastrow - 4) * 8 - 1;
    EXPECT_EQ(textAt(m, f.lastx - c.topLeft, f.top + 2, c.top), "");
    EXPECT_EQ(textAt(m, f.lastx - c.bottomLeft, bottomY, c.bottom), "");
  }
}

// Ends far beyond any reading are drawn as they stand, their labels and
// grid computed without overflow.
TEST(GraphScreen, FarEndsAreDrawnAsTheyStand) {
  for (float end : {1e12f, 1e30f}) {
    SCOPED_TRACE(end);
    SimMachine m;
    drawFrame(m, -end, end);
    // Compared exactly, since a valid range must not be rounded or clamped, however wide.
    EXPECT_EQ(cfg.rmin, -end);
    EXPECT_EQ(cfg.rmax, end);
    EXPECT_TRUE(std::isfinite(plot.scale) && plot.scale > 0);
    EXPECT_GE(gridOf(m).rows.size(), 1u);
  }
}

TEST(GraphScreen, AnEmptyOrBrokenRangeIsDrawnWithASoundOne) {
  const float span = thisModel().id == ModelId::FLO42 ? 2.0f : 10.0f;
  struct Broken {
    float rmin, rmax, soundMin, soundMax;
  };
  // An empty or reversed range keeps its minimum and gets the model's smallest span, so 80..20
  // becomes 80..90, or 80..82 on the FLO42. With a NaN or infinite end, the range drawn is 0..100.
  const Broken cases[] = {
      {50, 50, 50, 50 + span}, {80, 20, 80, 80 + span}, {NAN, 100, 0, 100}, {0, INFINITY, 0, 100}};
  for (const Broken& c : cases) {
    SimMachine m;
    drawFrame(m, c.rmin, c.rmax);
    EXPECT_FLOAT_EQ(cfg.rmin, c.soundMin);
    EXPECT_FLOAT_EQ(cfg.rmax, c.soundMax);
    EXPECT_TRUE(std::isfinite(plot.scale) && plot.scale > 0);
    EXPECT_EQ(gridOf(m).rows.size(), 4u);  // no zero inside: the fixed grid
  }
}

}  // namespace
