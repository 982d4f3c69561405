/*
 * Draws the survey seen from above as one SVG. drawMap chooses the channel column, gathers the
 * extent, titles, line ends and comments into a MapContent, and has layoutMap turn that into a
 * MapLayout, which then supplies the positions and the mapping from survey coordinates to pixels.
 * The channel and the points are checked before the first put, so a refusal leaves the output
 * untouched. Later elements paint over earlier ones, hence tracks, then dots, then labels.
 * scaleColour serves both the dots and the colour bar, which keeps the two in agreement.
 */
#include "map_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "map_layout.h"
#include "station_unit.h"
#include "svg_text.h"

namespace {

// The viridis scale at eleven stops: even steps of lightness, readable by
// the colour-blind and in grey.
const unsigned char kScale[11][3] = {{68, 1, 84},    {72, 35, 116},  {64, 67, 135},  {52, 94, 141},
                                     {41, 120, 142}, {32, 144, 140}, {34, 167, 132}, {68, 190, 112},
                                     {121, 209, 81}, {189, 222, 38}, {253, 231, 37}};

std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", v);
  return b;
}

}  // namespace

// Finds the two stops around f and mixes them linearly. For f = 0.25 the scaled value is 2.5,
// halfway from stop 2 to stop 3, giving 58, 81, 138 or "#3a518a". Values outside 0..1 are clamped,
// and one that is not finite counts as 0.
std::string scaleColour(double f) {
  f = std::clamp(std::isfinite(f) ? f : 0.0, 0.0, 1.0) * 10.0;
  // At f = 1 the scaled value is 10, and stop i + 1 would lie past the table. Holding i at 9 makes
  // t = 1, which gives the last stop exactly.
  const int i = std::min(9, static_cast<int>(f));
  const double t = f - i;
  char b[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k)
    rgb[k] = static_cast<int>(std::lround(kScale[i][k] + (kScale[i + 1][k] - kScale[i][k]) * t));
  std::snprintf(b, sizeof b, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return b;
}

namespace {

// The axis titles and the scale bar's unit of a map in local coordinates:
// lines walked east or west lie along x, their stations along it; lines
// walked north or south the other way about (crs.h).
void localAxes(const SurveyPoints& pts, MapContent* c) {
  // The flags gather over all lines, so one line of another direction or unit is enough to change
  // the titles. A direction other than 'E' or 'W' counts as north-south.
  bool eastWest = false, northSouth = false, counted = false, feet = false, metres = false;
  for (const auto& l : pts.lines) {
    (l.direction == 'E' || l.direction == 'W' ? eastWest : northSouth) = true;
    counted |= l.stationUnit == StationUnit::Count;
    feet |= l.stationUnit == StationUnit::Feet;
    metres |= l.stationUnit == StationUnit::Metres;
  }
  // Stations in one unit of length, or counted (or of both kinds: counts).
  const StationUnit unit = counted || (feet && metres) ? StationUnit::Count
                           : feet                      ? StationUnit::Feet
                                                       : StationUnit::Metres;
  const std::string station = stationAxisLabel(unit);
  const std::string both = unit == StationUnit::Count
                               ? "line or station"
                               : "line or station (" + std::string(stationUnitName(unit)) + ")";
  c->xAxis = eastWest && northSouth ? both : northSouth ? "line" : station;
  c->yAxis = eastWest && northSouth ? both : northSouth ? station : "line";
  // A length along x: in the stations' unit of length, in stations where
  // they count readings along x, a bare number across lines of counted
  // stations.
  c->lengthUnit = unit != StationUnit::Count ? stationUnitName(unit) : northSouth ? "" : "stations";
}

}  // namespace

bool drawMap(const SurveyPoints& pts, const ChannelColumns& cols, const MapRequest& req,
             Output& out, std::string* error, MapLayout* drawn) {
  // -1 stands for no channel. With none asked for and no column holding values, the map is still
  // drawn, its dots in grey; only a channel asked for by name and not found is refused.
  int col = -1;
  for (size_t c = 0; c < cols.names().size(); ++c)
    if (req.channel.empty() ? pts.hasValues(c) : cols.names()[c] == req.channel) {
      col = static_cast<int>(c);
      break;
    }
  if (col < 0 && !req.channel.empty()) {
    std::string known;
    for (const std::string& n : cols.names()) known += (known.empty() ? "" : ", ") + n;
    *error = "no channel '" + req.channel + "' in these files (" + known + ")";
    return false;
  }
  if (pts.size() == 0) {
    *error = "no reading has a position to draw";
    return false;
  }

  MapContent c;
  const SurveyPoints::Bounds box = pts.bounds();
  c.west = box.west;
  c.east = box.east;
  c.south = box.south;
  c.north = box.north;
  // A comment may lie outside the readings' bounds, so the extent is widened to keep its mark
  // within the data's area.
  for (const auto& n : pts.comments) {
    c.west = std::min(c.west, n.x);
    c.east = std::max(c.east, n.x);
    c.south = std::min(c.south, n.y);
    c.north = std::max(c.north, n.y);
  }
  // The range starts reversed, so that lo <= hi holds below only if some reading had a value. A
  // single value gives lo == hi, which still counts as coloured.
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  if (col >= 0)
    for (size_t i = 0; i < pts.size(); ++i) {
      const float v = pts.value(i, col);
      if (std::isnan(v)) continue;
      lo = std::min(lo, static_cast<double>(v));
      hi = std::max(hi, static_cast<double>(v));
    }
  c.coloured = lo <= hi;
  c.lo = lo;
  c.hi = hi;
  c.title = col >= 0 ? cols.label(col) + " (" + cols.unit(col) + ")" : "no channel values";
  c.system = req.system;
  if (col >= 0) c.unit = cols.unit(col);
  if (req.local) {
    localAxes(pts, &c);
  } else {
    c.xAxis = "easting (" + req.unit + ")";
    c.yAxis = "northing (" + req.unit + ")";
    c.lengthUnit = req.unit;
  }
  c.northText = req.local ? "+y" : "N";
  // end is one past the line's last reading, so an empty line has no end - 1 to read and gets no
  // label.
  for (const auto& l : pts.lines)
    if (l.end > l.first)
      c.lines.push_back(
          {l.name, pts.x(l.first), pts.y(l.first), pts.x(l.end - 1), pts.y(l.end - 1)});
  for (const auto& n : pts.comments) c.comments.push_back({n.text, n.x, n.y, n.x, n.y});
  const MapLayout m = layoutMap(c);

  putSvgStart(out, m.width, m.height);
  out.put(
      "<style>.track{fill:none;stroke:#bbb;stroke-width:0.8}.none{fill:#999}.line{font-weight:"
      "bold;stroke:white;stroke-width:3px;paint-order:stroke}.note{fill:#d62728}text.note{fill:"
      "#333;stroke:white;stroke-width:3px;paint-order:stroke}.frame{fill:none;stroke:#444}"
      ".tick{stroke:#444}.title{font-size:14px;font-weight:bold}</style>\n");
  out.put("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  // Writes one label at its anchor. Size and weight are not written per label, so the style's
  // classes must agree with the sizes the layout measured. The free px spells a pixel value as
  // text, while m.px maps an easting to a pixel.
  auto text = [&](const Label& l, const char* cls = nullptr) {
    out.put("<text");
    if (cls) out.put(std::string(" class=\"") + cls + "\"");
    out.put(" x=\"" + px(l.x) + "\" y=\"" + px(l.y) + "\"");
    if (l.anchor != Label::Anchor::Start)
      out.put(l.anchor == Label::Anchor::Middle ? " text-anchor=\"middle\""
                                                : " text-anchor=\"end\"");
    if (l.upright) out.put(" transform=\"rotate(-90 " + px(l.x) + " " + px(l.y) + ")\"");
    out.put(">" + xmlText(l.text) + "</text>\n");
  };
  text(m.title, "title");
  text(m.system);
  out.put("<rect class=\"frame\" x=\"" + px(m.frame.x0) + "\" y=\"" + px(m.frame.y0) +
          "\" width=\"" + px(m.frame.width()) + "\" height=\"" + px(m.frame.height()) + "\"/>\n");
  for (size_t i = 0; i < m.xTicks.size(); ++i) {
    out.put("<path class=\"tick\" d=\"M" + px(m.xTickAt[i]) + "," + px(m.frame.y1) + " v5\"/>");
    text(m.xTicks[i]);
  }
  for (size_t i = 0; i < m.yTicks.size(); ++i) {
    out.put("<path class=\"tick\" d=\"M" + px(m.frame.x0) + "," + px(m.yTickAt[i]) + " h-5\"/>");
    text(m.yTicks[i]);
  }
  text(m.xAxis);
  text(m.yAxis);

  // The track of each line, then the dots over it: a vertex or a dot a
  // pixel at most, for more would not show (a survey of a million readings
  // stays a picture a browser opens).
  for (const auto& l : pts.lines) {
    if (l.end - l.first < 2) continue;
    out.put("<path class=\"track\" d=\"M");
    // Comparisons with NaN are false, so the first reading is never skipped as too near; NaN also
    // tells that no " L" is due yet.
    double lx = NAN, ly = NAN;
    for (size_t i = l.first; i < l.end; ++i) {
      const double x = m.px(pts.x(i)), y = m.py(pts.y(i));
      // Distance is taken from the last vertex written, not the last reading, so small steps add
      // up. After a vertex at x = 10, readings at 10.4 and 10.9 in the same row are skipped and 11
      // is written. The final reading is kept so that the track reaches the line's end.
      if (std::fabs(x - lx) < 1 && std::fabs(y - ly) < 1 && i + 1 < l.end) continue;
      if (!std::isnan(lx)) out.put(" L");
      out.put(px(x) + "," + px(y));
      lx = x;
      ly = y;
    }
    out.put("\"/>\n");
  }
  const double r = pts.size() > 5000 ? 1.6 : 2.6;
  // The key joins column and row, the factor being far larger than a row number: column 2, row 5
  // gives 2000011. The first reading to reach a pixel sets its dot and colour.
  std::unordered_set<int64_t> taken;  // the pixels with a dot
  for (size_t i = 0; i < pts.size(); ++i) {
    const double x = m.px(pts.x(i)), y = m.py(pts.y(i));
    if (!taken.insert(std::llround(x) * 1000003 + std::llround(y)).second) continue;
    const float v = col >= 0 ? pts.value(i, col) : NAN;
    out.put("<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) + "\"");
    // With lo = 10 and hi = 30, a value of 15 is drawn at 0.25 of the scale. When all values are
    // equal the middle colour is taken, which avoids dividing by zero.
    if (std::isnan(v))
      out.put(" class=\"none\"/>\n");
    else
      out.put(" fill=\"" + scaleColour(hi > lo ? (v - lo) / (hi - lo) : 0.5) + "\"/>\n");
  }
  for (const Label& l : m.lineLabels) text(l, "line");
  // Marks are drawn for all comments, including those whose label found no room.
  for (const auto& n : pts.comments) {
    const double cx = m.px(n.x), cy = m.py(n.y);
    out.put("<path class=\"note\" d=\"M" + px(cx) + "," + px(cy - 6) + " l5,9 h-10 z\"/>\n");
  }
  for (const Label& l : m.commentLabels) text(l, "note");

  // The legend: the colour scale and its labels.
  if (m.coloured) {
    // The gradient runs from the bottom up, putting lo at the foot of the bar. Its eleven stops
    // fall on the entries of kScale.
    out.put("<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
    for (int k = 0; k <= 10; ++k)
      out.put("<stop offset=\"" + number(k / 10.0) + "\" stop-color=\"" + scaleColour(k / 10.0) +
              "\"/>");
    const Box& b = m.colourBar;
    out.put("</linearGradient></defs>\n<rect x=\"" + px(b.x0) + "\" y=\"" + px(b.y0) +
            "\" width=\"" + px(b.width()) + "\" height=\"" + px(b.height()) +
            "\" fill=\"url(#scale)\" stroke=\"#444\"/>\n");
    for (size_t i = 0; i < m.colourTicks.size(); ++i) {
      out.put("<path class=\"tick\" d=\"M" + px(b.x1) + "," + px(m.colourTickAt[i]) + " h4\"/>");
      text(m.colourTicks[i]);
    }
    text(m.unit);
  }
  // The north arrow (for local coordinates, the way of +y).
  const Box& a = m.arrow;
  out.put("<path d=\"M" + px((a.x0 + a.x1) / 2) + "," + px(a.y0) + " L" + px(a.x1) + "," +
          px(a.y1) + " L" + px((a.x0 + a.x1) / 2) + "," + px(a.y1 - 6) + " L" + px(a.x0) + "," +
          px(a.y1) + " z\" fill=\"#333\"/>\n");
  text(m.northText);
  // The scale bar.
  const Box& sb = m.scaleBar;
  // SVG rows grow downwards, so this goes down, across and up again: a bar with its end ticks
  // pointing up.
  out.put("<path d=\"M" + px(sb.x0) + "," + px(sb.y0) + " v6 H" + px(sb.x1) +
          " v-6\" fill=\"none\" " + "stroke=\"#333\" stroke-width=\"1.5\"/>\n");
  text(m.scaleText);
  out.put("</svg>\n");
  // The layout is handed over only on success; after a refusal *drawn is as the caller left it.
  if (drawn) *drawn = m;
  return true;
}
