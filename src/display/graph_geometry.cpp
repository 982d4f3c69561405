#include "display/graph_geometry.h"

#include "core/field_computer.h"

namespace {

// The plot band ends three text rows above the last, the scale's lower label
// one row higher; the newest point is drawn a label's width from the right
// edge, the labels right of it. A dialog stands on the menu frame's columns.
GraphGeometry geometryOf(const FieldComputer& c) {
  GraphGeometry g{};
  g.lastxpixel = c.lastxpixel;
  g.lastrow = c.lastrow;
  g.topDisplay = 17;
  g.botDisplay = (c.lastrow - 3) * 8 - 1;
  g.vpixels = g.botDisplay - g.topDisplay;
  g.ixpen = c.lastxpixel - 32;
  g.labelX = c.lastxpixel - 31;
  g.bottomLabelY = (c.lastrow - 4) * 8 - 1;
  g.colshift = c.colmove;
  g.px1 = (c.colmove + 2) * 8;
  g.px2 = g.px1 + 164;
  return g;
}

}  // namespace

const GraphGeometry& graphGeometry() {
  static const GraphGeometry g = geometryOf(thisComputer());
  return g;
}
