/*
 * Samples a survey's positions to estimate the step between readings and the distance between
 * lines, then derives a search radius and a message from them. The reading step comes first,
 * because the outlines built next use it to tell a jump from a stretch of line. Each line is then
 * thinned to an outline with its box, and points on sampled lines are measured against the other
 * outlines.
 */
#include "survey_spacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t kVertices = 64;  // of a line's outline
constexpr size_t kQueried = 256;  // lines whose distance to the others is measured
constexpr size_t kSteps = 64;     // steps between readings sampled on each line

struct Point {
  double x, y;
  bool joined = true;  // to the point before: no jump (a GPS glitch) between them
};

// A line reduced to at most kVertices of its points, with its box.
struct Outline {
  std::vector<Point> vertices;
  double west, east, south, north;
};

// Reorders v in place. With an even count it takes the upper of the two middle values, so 1, 2, 3,
// 4 gives 3; an empty list gives 0.
double median(std::vector<double>& v) {
  if (v.empty()) return 0.0;
  const size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(mid), v.end());
  return v[mid];
}

double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // t is where p falls along the segment, 0 at a and 1 at b; the clamp below keeps the nearest
  // point between the ends. Equal ends would divide by zero, so t stays 0 and the distance is to
  // a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double outlineDistance(Point p, const Outline& o) {
  if (o.vertices.size() == 1) return std::hypot(p.x - o.vertices[0].x, p.y - o.vertices[0].y);
  double best = HUGE_VAL;
  for (size_t i = 0; i + 1 < o.vertices.size(); ++i) {
    const Point& a = o.vertices[i];
    const Point& b = o.vertices[i + 1];
    // Across a jump only the start point counts. The end point is covered as the start of the next
    // pair, or by the last-point check after the loop.
    best = std::min(best, b.joined ? segmentDistance(p, a, b) : std::hypot(p.x - a.x, p.y - a.y));
  }
  const Point& last = o.vertices.back();
  return std::min(best, std::hypot(p.x - last.x, p.y - last.y));
}

// Zero inside the box and never more than the distance to the outline itself, so a line whose box
// is no nearer than the best so far can be skipped.
double boxDistance(Point p, const Outline& o) {
  const double dx = std::max({o.west - p.x, 0.0, p.x - o.east});
  const double dy = std::max({o.south - p.y, 0.0, p.y - o.north});
  return std::hypot(dx, dy);
}

}  // namespace

SurveySpacing surveySpacing(const SurveyPoints& pts) {
  SurveySpacing s;
  std::vector<double> steps;
  for (const SurveyPoints::Line& l : pts.lines) {
    // Steps of no length (readings taken standing) say nothing of spacing.
    const size_t stride = std::max<size_t>(1, (l.end - l.first) / kSteps);
    // 1000 readings give a stride of 15 and 67 sampled steps. Each is taken between adjacent
    // readings, so the stride does not lengthen it.
    for (size_t i = l.first; i + 1 < l.end; i += stride) {
      const auto [x0, y0] = pts.position(i);
      const auto [x1, y1] = pts.position(i + 1);
      if (const double d = std::hypot(x1 - x0, y1 - y0); d > 0) steps.push_back(d);
    }
  }
  s.readings = median(steps);
  std::vector<Outline> outlines;
  for (const SurveyPoints::Line& l : pts.lines) {
    const size_t n = l.end - l.first;
    if (n == 0) continue;
    Outline o{{}, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
    // Rounded up to keep the outline within kVertices, last point included: 1000 readings give
    // every 16th, so 0 to 992 and then 999, 64 in all.
    const size_t every = (n + kVertices - 2) / (kVertices - 1);
    // The jump limit grows with the readings passed over since this one: at a median step of 0.5
    // m, 16 readings allow 4 * 16 * 0.5 = 32 m.
    size_t previous = l.first;
    for (size_t i = l.first;; i = std::min(i + every, l.end - 1)) {
      const auto [x, y] = pts.position(i);
      // A jump of many steps between two points is no part of the line.
      const bool joined =
          o.vertices.empty() || std::hypot(x - o.vertices.back().x, y - o.vertices.back().y) <=
                                    4.0 * static_cast<double>(i - previous) * s.readings + 1e-9;
      o.vertices.push_back({x, y, joined});
      previous = i;
      o.west = std::min(o.west, x);
      o.east = std::max(o.east, x);
      o.south = std::min(o.south, y);
      o.north = std::max(o.north, y);
      if (i == l.end - 1) break;
    }
    outlines.push_back(std::move(o));
  }
  if (outlines.size() < 2) return s;

  std::vector<double> distances;
  const size_t stride = std::max<size_t>(1, outlines.size() / kQueried);
  size_t line = 0;
  for (const SurveyPoints::Line& l : pts.lines) {
    if (l.end == l.first) continue;
    // Counts only lines with points, as the outlines do, so that self is this line's own place
    // among them.
    const size_t self = line++;
    if (self % stride != 0) continue;
    for (const double f : {0.25, 0.5, 0.75}) {
      const auto [x, y] =
          pts.position(l.first + static_cast<size_t>(f * static_cast<double>(l.end - 1 - l.first)));
      const Point p{x, y};
      // The lines walked just before and after first (most often the
      // neighbours); of the others, only those whose boxes come nearer.
      double best = HUGE_VAL;
      // For the first line self - 1 wraps round to the largest size_t, which the test against
      // outlines.size() turns away.
      for (const size_t k : {self - 1, self + 1})
        if (k < outlines.size()) best = std::min(best, outlineDistance(p, outlines[k]));
      for (size_t k = 0; k < outlines.size(); ++k)
        if (k != self && boxDistance(p, outlines[k]) < best)
          best = std::min(best, outlineDistance(p, outlines[k]));
      if (std::isfinite(best)) distances.push_back(best);
    }
  }
  s.lines = median(distances);
  return s;
}

double defaultRadius(const SurveySpacing& s, double cell) {
  if (s.lines <= 0) return std::max(3.0 * cell, 2.0 * s.readings);
  // With 5 m between lines, 0.2 m between readings and cells of 0.5 m, the largest of 3.75, 0.4
  // and 0.5 is 3.75 m.
  return std::max({0.75 * s.lines, 2.0 * s.readings, cell});
}

std::string radiusText(double radius, const SurveySpacing& s, double cell,
                       const std::string& unit) {
  char b[200];
  // Finds the reason again by comparing radius with the expressions defaultRadius uses, so the
  // exact comparisons need a radius it returned for the same s and cell.
  const char* from = s.lines <= 0               ? "three cells, for a survey of one line"
                     : radius == 0.75 * s.lines ? "three quarters of the line spacing of"
                     : radius == cell
                         ? "one cell, more than the line spacing of"
                         : "twice the step between readings, more than the line spacing of";
  if (s.lines <= 0 && radius != 3.0 * cell)
    from = "twice the step between readings, for a survey of one line";
  if (s.lines > 0)
    std::snprintf(b, sizeof b, "%.3g %s, %s %.3g %s (give --radius to choose another)", radius,
                  unit.c_str(), from, s.lines, unit.c_str());
  else
    std::snprintf(b, sizeof b, "%.3g %s, %s (give --radius to choose another)", radius,
                  unit.c_str(), from);
  return b;
}
