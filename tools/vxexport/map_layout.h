// The plan-view map's parts laid out before anything is drawn: the plot
// in its frame with tick labels and axis titles, the title and the system
// above it, the scale bar below it, the colour bar with its labels and the
// north arrow in a column beside it, the line and comment labels inside
// the frame where they overlap nothing placed before them. The canvas is
// sized last, around all of them, so that nothing is cut off whatever the
// survey's shape; text is measured with DejaVu Sans's widths (svg_text.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

// A text at its anchor on the baseline, and the box it covers.
struct Label {
  enum class Anchor { Start, Middle, End };
  std::string text;  // UTF-8
  double x = 0, y = 0;
  Anchor anchor = Anchor::Start;
  double size = 11;
  bool bold = false;
  bool upright = false;  // turned a quarter to the left about its anchor (a y axis title)
  Box box;
};

// What the map shows, in metres (x east, y north).
struct MapContent {
  double west = 0, east = 0, south = 0, north = 0;  // around everything drawn
  std::string title, system;
  bool coloured = false;  // with a colour scale from lo to hi in `unit`
  double lo = 0, hi = 0;
  std::string unit;
  std::string xAxis, yAxis;  // the axis titles
  std::string lengthUnit;    // of the scale bar ("m"; empty: none)
  std::string northText;     // under the arrow ("N", "+y")
  struct Mark {
    std::string text;
    double x = 0, y = 0;      // a line's first reading, a comment's place
    double toX = 0, toY = 0;  // a line's last reading
  };
  std::vector<Mark> lines, comments;
};

struct MapLayout {
  double width = 0, height = 0;
  Box frame;                        // the plot's frame, the data centred in it
  double scale = 1;                 // pixels a metre
  double originX = 0, originY = 0;  // the pixel of the west and north edges of the data
  double westOf = 0, northOf = 0;
  double px(double x) const { return originX + (x - westOf) * scale; }
  double py(double y) const { return originY + (northOf - y) * scale; }

  Label title, system;
  std::vector<Label> xTicks, yTicks;  // at the tick's pixel along the frame
  std::vector<double> xTickAt, yTickAt;
  Label xAxis, yAxis;
  bool coloured = false;
  Box colourBar;
  std::vector<Label> colourTicks;
  std::vector<double> colourTickAt;  // pixel rows on the bar
  Label unit;
  Box arrow;
  Label northText;
  Box scaleBar;
  double scaleLength = 0;  // metres
  Label scaleText;
  // The labels placed, and for each mark the label it got (-1: none had
  // room).
  std::vector<Label> lineLabels, commentLabels;
  std::vector<int> lineLabelOf, commentLabelOf;

  // The parts outside the frame, by name, for a check that each lies in
  // the canvas and none overlaps another.
  std::vector<std::pair<std::string, Box>> parts() const;
};

MapLayout layoutMap(const MapContent& c);

// A round length at least `least`: 1, 2 or 5 times a power of ten.
double roundLengthAtLeast(double least);
