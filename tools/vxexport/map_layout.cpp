#include "map_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "svg_text.h"

namespace {

constexpr double kMargin = 16;  // around the canvas
constexpr double kFont = 11, kTitleFont = 14;
constexpr double kMostW = 720, kMostH = 600;  // the data's room in the frame
constexpr double kLeastFrame = 140;           // a frame's least width and height
constexpr double kPad = 10;                   // between the data and the frame
constexpr double kTick = 5;                   // tick marks outside the frame
constexpr double kBarW = 16, kBarH = 200;     // the colour bar
constexpr double kArrowW = 16, kArrowH = 24;
constexpr double kGap = 6;

// A label of `text` whose box has its top-left corner at (x, y).
Label labelAt(const std::string& text, double x, double y, double size, bool bold) {
  Label l;
  l.text = text;
  l.size = size;
  l.bold = bold;
  const double w = textWidth(text, size, bold);
  l.box = {x, y, x + w, y + (kAscent + kDescent) * size};
  l.x = x;
  l.y = y + kAscent * size;
  return l;
}

// A label anchored at (x, baseline y).
Label labelOn(const std::string& text, double x, double y, Label::Anchor a, double size = kFont,
              bool bold = false) {
  const double w = textWidth(text, size, bold);
  const double x0 = a == Label::Anchor::Start ? x : a == Label::Anchor::Middle ? x - w / 2 : x - w;
  Label l = labelAt(text, x0, y - kAscent * size, size, bold);
  l.x = x;
  l.anchor = a;
  return l;
}

double textHeight(double size) {
  return (kAscent + kDescent) * size;
}

std::string numberText(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string lengthText(double metres, const std::string& unit) {
  char b[48];
  if (unit == "m" && metres >= 1000)
    std::snprintf(b, sizeof b, "%g km", metres / 1000);
  else
    std::snprintf(b, sizeof b, "%g%s%s", metres, unit.empty() ? "" : " ", unit.c_str());
  return b;
}

// As many round ticks from lo to hi along `pixels` as leave room between
// their labels: side by side (wide), or one above the other.
std::vector<double> ticksFor(double lo, double hi, double pixels, bool wide, int* decimals) {
  if (!(hi > lo)) return {};
  for (int wanted = std::max(1, static_cast<int>(pixels / 30)); wanted >= 1; --wanted) {
    std::vector<double> t = roundTicks(lo, hi, wanted, decimals);
    if (t.size() < 2) return t;
    double need = textHeight(kFont) + 10;
    if (wide) {
      need = 0;
      for (double v : t) need = std::max(need, textWidth(numberText(v, *decimals), kFont));
      need += 12;
    }
    if ((t[1] - t[0]) / (hi - lo) * pixels >= need) return t;
  }
  return {};
}

// Whether b keeps a little room from every label placed: labels that
// touch read as one.
bool clear(const Box& b, const std::vector<Label>& placed) {
  const Box room{b.x0 - 4, b.y0 - 1, b.x1 + 4, b.y1 + 1};
  for (const Label& l : placed)
    if (room.overlaps(l.box)) return false;
  return true;
}

}  // namespace

double roundLengthAtLeast(double least) {
  if (!(least > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(least)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= least * (1 - 1e-12)) return m * p;
  return 10 * p;
}

std::vector<std::pair<std::string, Box>> MapLayout::parts() const {
  std::vector<std::pair<std::string, Box>> p = {
      {"title", title.box},     {"system", system.box},  {"frame", frame},
      {"x axis", xAxis.box},    {"y axis", yAxis.box},   {"arrow", arrow},
      {"north", northText.box}, {"scale bar", scaleBar}, {"scale", scaleText.box},
  };
  if (coloured) {
    p.push_back({"colour bar", colourBar});
    p.push_back({"unit", unit.box});
    for (const Label& l : colourTicks) p.push_back({"colour label " + l.text, l.box});
  }
  for (const Label& l : xTicks) p.push_back({"x tick " + l.text, l.box});
  for (const Label& l : yTicks) p.push_back({"y tick " + l.text, l.box});
  return p;
}

MapLayout layoutMap(const MapContent& c) {
  MapLayout m;
  // The plot: equal scales on both axes, the larger extent filling its
  // room; room around the data for the labels at the lines' ends.
  const double spanX = std::max(c.east - c.west, 0.0), spanY = std::max(c.north - c.south, 0.0);
  double widest = 0;
  for (const auto& l : c.lines) widest = std::max(widest, textWidth(l.text, kFont, true));
  for (const auto& n : c.comments) widest = std::max(widest, textWidth(n.text, kFont) + 8);
  const bool labels = !c.lines.empty() || !c.comments.empty();
  const double padX = kPad + (labels ? widest + kGap : 0);
  const double padY = kPad + (labels ? textHeight(kFont) + kGap : 0);
  if (spanX <= 0 && spanY <= 0)
    m.scale = kMostH;  // one place: a metre across
  else
    m.scale =
        std::min(spanX > 0 ? kMostW / spanX : HUGE_VAL, spanY > 0 ? kMostH / spanY : HUGE_VAL);
  const double dataW = spanX * m.scale, dataH = spanY * m.scale;
  const double frameW = std::max(kLeastFrame, dataW + 2 * padX);
  const double frameH = std::max(kLeastFrame, dataH + 2 * padY);

  // The header.
  m.title = labelAt(c.title, kMargin, kMargin, kTitleFont, true);
  m.system = labelAt(c.system, kMargin, m.title.box.y1 + 2, kFont, false);
  const double frameTop = m.system.box.y1 + 14;

  // The ticks: their values first, for the width of the y labels.
  const double westEdge = c.west - (frameW - dataW) / 2 / m.scale;
  const double eastEdge = westEdge + frameW / m.scale;
  const double southEdge = c.south - (frameH - dataH) / 2 / m.scale;
  const double northEdge = southEdge + frameH / m.scale;
  int xd = 0, yd = 0;
  const std::vector<double> xt = ticksFor(westEdge, eastEdge, frameW, true, &xd);
  const std::vector<double> yt = ticksFor(southEdge, northEdge, frameH, false, &yd);
  double yLabelW = 0;
  for (double v : yt) yLabelW = std::max(yLabelW, textWidth(numberText(v, yd), kFont));

  // The frame, right of the y axis title and tick labels.
  const double yTitleW = c.yAxis.empty() ? 0 : textHeight(kFont) + kGap;
  const double frameLeft = kMargin + yTitleW + yLabelW + kTick + 4;
  m.frame = {frameLeft, frameTop, frameLeft + frameW, frameTop + frameH};
  m.westOf = c.west;
  m.northOf = c.north;
  m.originX = frameLeft + (frameW - dataW) / 2;
  m.originY = frameTop + (frameH - dataH) / 2;

  // Tick labels below and left of the frame.
  for (double v : xt) {
    const double x = m.px(v);
    if (x < m.frame.x0 - 0.01 || x > m.frame.x1 + 0.01) continue;
    m.xTickAt.push_back(x);
    m.xTicks.push_back(labelOn(numberText(v, xd), x, m.frame.y1 + kTick + 3 + kAscent * kFont,
                               Label::Anchor::Middle));
  }
  for (double v : yt) {
    const double y = m.py(v);
    if (y < m.frame.y0 - 0.01 || y > m.frame.y1 + 0.01) continue;
    m.yTickAt.push_back(y);
    m.yTicks.push_back(
        labelOn(numberText(v, yd), m.frame.x0 - kTick - 4, y + 0.35 * kFont, Label::Anchor::End));
  }
  double below = m.frame.y1 + kTick + 3 + textHeight(kFont);
  m.xAxis = labelOn(c.xAxis, (m.frame.x0 + m.frame.x1) / 2, below + 4 + kAscent * kFont,
                    Label::Anchor::Middle);
  below = m.xAxis.box.y1;
  // The y axis title, turned upright about its anchor: its box is that of
  // the text lying along the frame's left side.
  m.yAxis = labelOn(c.yAxis, 0, 0, Label::Anchor::Middle);
  m.yAxis.upright = true;
  m.yAxis.x = kMargin + kAscent * kFont;
  m.yAxis.y = (m.frame.y0 + m.frame.y1) / 2;
  const double yw = textWidth(c.yAxis, kFont);
  m.yAxis.box = {kMargin, m.yAxis.y - yw / 2, kMargin + textHeight(kFont), m.yAxis.y + yw / 2};

  // The scale bar: a round length of at least a fifth of the frame.
  m.scaleLength = roundLengthAtLeast(frameW / 5 / m.scale);
  const double barTop = below + 14;
  m.scaleBar = {m.frame.x0, barTop, m.frame.x0 + m.scaleLength * m.scale, barTop + 6};
  const std::string scaleText = lengthText(m.scaleLength, c.lengthUnit);
  const double scaleW = textWidth(scaleText, kFont);
  const double scaleMid = std::max((m.scaleBar.x0 + m.scaleBar.x1) / 2, kMargin + scaleW / 2);
  m.scaleText =
      labelOn(scaleText, scaleMid, m.scaleBar.y1 + 4 + kAscent * kFont, Label::Anchor::Middle);
  double bottom = m.scaleText.box.y1;

  // The legend column, right of everything under the frame.
  double right = m.frame.x1;
  for (const Label& l : m.xTicks) right = std::max(right, l.box.x1);
  right = std::max({right, m.xAxis.box.x1, m.scaleText.box.x1});
  const double lx = right + 24;
  double column = m.frame.y0;
  double columnW = kArrowW;
  m.coloured = c.coloured;
  if (c.coloured) {
    m.unit = labelAt(c.unit, lx, column, kFont, false);
    // Room above the bar for half of its top label.
    const double barTop = m.unit.box.y1 + 0.6 * kFont + 2;
    m.colourBar = {lx, barTop, lx + kBarW, barTop + kBarH};
    int cd = 0;
    std::vector<double> ct;
    if (c.hi > c.lo)
      ct = ticksFor(c.lo, c.hi, kBarH, false, &cd);
    else
      ct = {c.lo};
    for (double v : ct) {
      const double y = c.hi > c.lo ? m.colourBar.y1 - (v - c.lo) / (c.hi - c.lo) * kBarH
                                   : (m.colourBar.y0 + m.colourBar.y1) / 2;
      m.colourTickAt.push_back(y);
      // A single value is written as it is.
      char one[32];
      std::snprintf(one, sizeof one, "%.4g", v);
      const std::string text = c.hi > c.lo ? numberText(v, cd) : one;
      m.colourTicks.push_back(
          labelOn(text, m.colourBar.x1 + kGap, y + 0.35 * kFont, Label::Anchor::Start));
      columnW = std::max(columnW, m.colourTicks.back().box.x1 - lx);
    }
    columnW = std::max(columnW, m.unit.box.width());
    column = m.colourBar.y1 + 24;
  }
  m.arrow = {lx, column, lx + kArrowW, column + kArrowH};
  m.northText = labelOn(c.northText, lx + kArrowW / 2, m.arrow.y1 + 4 + kAscent * kFont,
                        Label::Anchor::Middle);
  columnW = std::max(columnW, m.northText.box.x1 - lx);
  bottom = std::max(bottom, m.northText.box.y1);

  m.width = std::max({lx + columnW + kMargin, m.title.box.x1 + kMargin, m.system.box.x1 + kMargin});
  m.height = bottom + kMargin;

  // Labels inside the frame: each line's beyond its start, beyond its end,
  // or beside its start; each comment's beside its mark; the first place
  // that overlaps no label placed before.
  const Box inner = {m.frame.x0 + 1, m.frame.y0 + 1, m.frame.x1 - 1, m.frame.y1 - 1};
  std::vector<Label> placed;
  auto place = [&](const std::string& text, bool bold,
                   const std::vector<std::pair<double, double>>& at) {
    const double w = textWidth(text, kFont, bold), h = textHeight(kFont);
    for (const auto& [x0, y0] : at) {
      const Box b{x0, y0, x0 + w, y0 + h};
      if (b.inside(inner) && clear(b, placed)) {
        placed.push_back(labelAt(text, x0, y0, kFont, bold));
        return true;
      }
    }
    return false;
  };
  for (const MapContent::Mark& l : c.lines) {
    const double sx = m.px(l.x), sy = m.py(l.y), ex = m.px(l.toX), ey = m.py(l.toY);
    double dx = ex - sx, dy = ey - sy;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
      dx /= len;
      dy /= len;
    } else {
      dx = 1;
      dy = 0;
    }
    const double w = textWidth(l.text, kFont, true), h = textHeight(kFont);
    const double reach = std::fabs(dx) * w / 2 + std::fabs(dy) * h / 2 + kGap;
    const std::vector<std::pair<double, double>> at = {
        {sx - dx * reach - w / 2, sy - dy * reach - h / 2},  // beyond the start
        {ex + dx * reach - w / 2, ey + dy * reach - h / 2},  // beyond the end
        {sx + 5, sy - 5 - h},
        {sx + 5, sy + 5},
        {sx - 5 - w, sy - 5 - h},
        {sx - 5 - w, sy + 5},
    };
    m.lineLabelOf.push_back(place(l.text, true, at) ? static_cast<int>(m.lineLabels.size()) : -1);
    if (m.lineLabelOf.back() >= 0) m.lineLabels.push_back(placed.back());
  }
  for (const MapContent::Mark& n : c.comments) {
    const double x = m.px(n.x), y = m.py(n.y);
    const double w = textWidth(n.text, kFont), h = textHeight(kFont);
    const std::vector<std::pair<double, double>> at = {
        {x + 8, y - h / 2}, {x - 8 - w, y - h / 2}, {x - w / 2, y - 9 - h}, {x - w / 2, y + 6}};
    m.commentLabelOf.push_back(place(n.text, false, at) ? static_cast<int>(m.commentLabels.size())
                                                        : -1);
    if (m.commentLabelOf.back() >= 0) m.commentLabels.push_back(placed.back());
  }
  return m;
}
