/*
 * Draws the survey as a single SVG, written front to back into the output. drawMap() picks the
 * channel, fits the bounds of readings and comments into a fixed width, finds the range of values,
 * and then puts the tracks, dots, labels, legend, arrow and scale bar in that order, since later
 * elements cover earlier ones. Everything that can be refused is checked before the first byte is
 * written.
 */
#include "map_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "svg_text.h"

namespace {

// Sizes in pixels. The margins and the legend strip leave 960 - 80 - 150 = 730 for the plot's
// width.
constexpr double kWidth = 960, kMargin = 40, kTop = 50, kLegend = 150;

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

// A round length near `about`: 1, 2 or 5 times a power of ten.
double roundLength(double about) {
  // about must be positive for the logarithm. For 73, p is 10, 5 * 10 fits and the result is 50;
  // for 30 it is 20. The last return covers a p that rounding has put just above about.
  const double p = std::pow(10.0, std::floor(std::log10(about)));
  for (double m : {5.0, 2.0, 1.0})
    if (m * p <= about) return m * p;
  return p;
}

}  // namespace

// Interpolates between the two nearest stops. For f = 0.25 the position is 2.5, halfway from stop
// 2 to stop 3, which gives 58, 81, 138 or "#3a518a".
std::string scaleColour(double f) {
  // NaN and both infinities become 0 before the clamp, as a NaN would pass through it and make the
  // index below undefined.
  f = std::clamp(std::isfinite(f) ? f : 0.0, 0.0, 1.0) * 10.0;
  // At f = 1 the position is 10; holding i at 9 makes t 1, so the last stop is reached without
  // reading past the table.
  const int i = std::min(9, static_cast<int>(f));
  const double t = f - i;
  char b[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k)
    rgb[k] = static_cast<int>(std::lround(kScale[i][k] + (kScale[i + 1][k] - kScale[i][k]) * t));
  std::snprintf(b, sizeof b, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return b;
}

bool drawMap(const SurveyPoints& pts, const ChannelColumns& cols, const MapRequest& req,
             Output& out, std::string* error) {
  // Stays -1 when no channel was asked for and none has values; the map is then drawn with plain
  // dots. A channel asked for by name is taken even if it has no values.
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
  const SurveyPoints::Bounds box = pts.bounds();
  double x0 = box.west, x1 = box.east, y0 = box.south, y1 = box.north;
  // Comments may lie outside the readings, so the box grows to keep their marks in the picture.
  for (const auto& n : pts.comments) {
    x0 = std::min(x0, n.x);
    x1 = std::max(x1, n.x);
    y0 = std::min(y0, n.y);
    y1 = std::max(y1, n.y);
  }
  // Equal scales on both axes, the larger extent filling the room.
  const double spanX = std::max(x1 - x0, 1.0), spanY = std::max(y1 - y0, 1.0);
  const double roomW = kWidth - 2 * kMargin - kLegend;
  const double scale = std::min(roomW / spanX, 700.0 / spanY);
  const double plotW = spanX * scale, plotH = spanY * scale;
  const double left = kMargin + (roomW - plotW) / 2, top = kTop;
  const double height = top + plotH + 90;
  auto X = [&](double x) { return left + (x - x0) * scale; };
  // SVG counts y downwards, so the northern edge y1 maps to the top.
  auto Y = [&](double y) { return top + (y1 - y) * scale; };

  // The range starts inverted and stays so if no value is found, which is what coloured tests.
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  if (col >= 0)
    for (size_t i = 0; i < pts.size(); ++i) {
      const float v = pts.value(i, col);
      if (std::isnan(v)) continue;
      lo = std::min(lo, static_cast<double>(v));
      hi = std::max(hi, static_cast<double>(v));
    }
  const bool coloured = lo <= hi;

  putSvgStart(out, kWidth, height);
  out.put(
      "<style>.track{fill:none;stroke:#bbb;stroke-width:0.8}.none{fill:#999}.line{font-weight:"
      "bold;stroke:white;stroke-width:3px;paint-order:stroke}.note{fill:#d62728}text.note{fill:"
      "#333;stroke:white;stroke-width:3px;paint-order:stroke}.frame{fill:none;stroke:#444}"
      ".title{font-size:14px;font-weight:bold}</style>\n");
  out.put("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  const std::string channel =
      col >= 0 ? cols.label(col) + " (" + cols.unit(col) + ")" : std::string("no channel values");
  out.put("<text class=\"title\" x=\"" + px(kMargin) + "\" y=\"24\">" + xmlText(channel) +
          "</text><text x=\"" + px(kMargin) + "\" y=\"40\">" + xmlText(req.system) + "</text>\n");
  out.put("<rect class=\"frame\" x=\"" + px(left - 8) + "\" y=\"" + px(top - 8) + "\" width=\"" +
          px(plotW + 16) + "\" height=\"" + px(plotH + 16) + "\"/>\n");

  // The track of each line, then the dots over it: a vertex or a dot a
  // pixel at most, for more would not show (a survey of a million readings
  // stays a picture a browser opens).
  for (const auto& l : pts.lines) {
    if (l.end - l.first < 2) continue;
    out.put("<path class=\"track\" d=\"M");
    // Comparisons with NaN are false, so the first vertex is kept and gets no " L" before it. The
    // last one is kept as well, through the test on l.end, so the track reaches the end of its
    // line.
    double lx = NAN, ly = NAN;
    for (size_t i = l.first; i < l.end; ++i) {
      const double x = X(pts.x(i)), y = Y(pts.y(i));
      if (std::fabs(x - lx) < 1 && std::fabs(y - ly) < 1 && i + 1 < l.end) continue;
      if (!std::isnan(lx)) out.put(" L");
      out.put(px(x) + "," + px(y));
      lx = x;
      ly = y;
    }
    out.put("\"/>\n");
  }
  const double r = pts.size() > 5000 ? 1.6 : 2.6;
  std::unordered_set<int64_t> taken;  // the pixels with a dot
  for (size_t i = 0; i < pts.size(); ++i) {
    const double x = X(pts.x(i)), y = Y(pts.y(i));
    // Joins the rounded x and y into one key; the multiplier is far larger than any y in the
    // picture, so two pixels cannot share a key. The first reading on a pixel gets the dot and
    // later ones there are left out.
    if (!taken.insert(std::llround(x) * 1000003 + std::llround(y)).second) continue;
    const float v = col >= 0 ? pts.value(i, col) : NAN;
    out.put("<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) + "\"");
    // A reading without a value gets a grey dot. If all values are equal, the middle colour is
    // used, which avoids dividing zero by zero.
    if (std::isnan(v))
      out.put(" class=\"none\"/>\n");
    else
      out.put(" fill=\"" + scaleColour(hi > lo ? (v - lo) / (hi - lo) : 0.5) + "\"/>\n");
  }
  for (const auto& l : pts.lines) {
    // An empty line has no first reading to carry the label, and l.first would point at another
    // line's reading or past the end.
    if (l.end == l.first) continue;
    out.put("<text class=\"line\" x=\"" + px(X(pts.x(l.first)) + 5) + "\" y=\"" +
            px(Y(pts.y(l.first)) - 5) + "\">" + xmlText(l.name) + "</text>\n");
  }
  for (const auto& n : pts.comments) {
    const double cx = X(n.x), cy = Y(n.y);
    out.put("<path class=\"note\" d=\"M" + px(cx) + "," + px(cy - 6) +
            " l5,9 h-10 z\"/><text "
            "class=\"note\" x=\"" +
            px(cx + 7) + "\" y=\"" + px(cy + 4) + "\">" + xmlText(n.text) + "</text>\n");
  }

  // The legend: the colour scale and its range.
  const double lx = kWidth - kMargin - kLegend + 40, ly = top + 20, lh = 200;
  if (coloured) {
    // The gradient runs from y 1 to y 0, so low values are at the bottom, matching the lo and hi
    // labels. Its eleven stops fall on those of kScale, so the browser's blending follows
    // scaleColour().
    out.put("<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
    for (int k = 0; k <= 10; ++k)
      out.put("<stop offset=\"" + number(k / 10.0) + "\" stop-color=\"" + scaleColour(k / 10.0) +
              "\"/>");
    out.put("</linearGradient></defs>\n<rect x=\"" + px(lx) + "\" y=\"" + px(ly) +
            "\" width=\"16\" height=\"" + px(lh) + "\" fill=\"url(#scale)\" stroke=\"#444\"/>\n");
    out.put("<text x=\"" + px(lx + 22) + "\" y=\"" + px(ly + 4) + "\">" + number(hi) +
            "</text><text x=\"" + px(lx + 22) + "\" y=\"" + px(ly + lh + 4) + "\">" + number(lo) +
            "</text><text x=\"" + px(lx) + "\" y=\"" + px(ly - 8) + "\">" +
            xmlText(cols.unit(col)) + "</text>\n");
  }
  // The north arrow (for local coordinates, the way of +y).
  const double ax = lx + 8, ay = ly + lh + 60;
  out.put("<path d=\"M" + px(ax) + "," + px(ay - 24) +
          " l8,24 l-8,-6 l-8,6 z\" fill=\"#333\"/>"
          "<text x=\"" +
          px(ax) + "\" y=\"" + px(ay + 14) + "\" text-anchor=\"middle\">" +
          (req.local ? "+y" : "N") + "</text>\n");
  // The scale bar: a round length near a fifth of the plot's width.
  const double len = roundLength(plotW / 5 / scale);
  const double sx = left, sy = top + plotH + 40;
  out.put("<path d=\"M" + px(sx) + "," + px(sy - 5) + " v5 h" + px(len * scale) +
          " v-5\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.5\"/><text x=\"" +
          px(sx + len * scale / 2) + "\" y=\"" + px(sy + 14) + "\" text-anchor=\"middle\">" +
          number(len) + " m</text>\n");
  out.put("</svg>\n");
  return true;
}
