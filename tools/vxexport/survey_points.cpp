/*
 * Gathers readings and comments that have planar coordinates in memory: positions in packed
 * blocks, one value column per channel, an index range for each run of a survey line. A point's
 * position is added before its values. A column stays empty until its first value, then keeps one
 * entry per point, NAN where there is none.
 */
#include "survey_points.h"

#include <algorithm>
#include <cmath>

#include "output.h"
#include "xyz_writer.h"

void SurveyPoints::row(const Row& r) {
  if (r.deleted || !r.planar.has) return;
  if (r.kind == RowKind::Comment) {
    comments.push_back({r.planar.x, r.planar.y, Output::utf8(r.comment)});
    return;
  }
  if (r.kind != RowKind::Reading) return;
  // A line met again after another one gets a second entry, since only the reading before is
  // compared.
  if (r.file != file_ || r.lineNumber != line_) {
    file_ = r.file;
    line_ = r.lineNumber;
    lines.push_back({lineName(r), r.direction, size_, size_, r.stationUnit});
  }
  addPosition(r.planar.x, r.planar.y);
  if (values.size() < columns()) values.resize(columns());
  for (size_t c = 0; c < columns(); ++c) {
    float v;
    if (channelValue(r, cols_, static_cast<int>(c), &v) && std::isfinite(v)) {
      if (values[c].empty()) startColumn(c);
      values[c].push_back(v);
    } else if (!values[c].empty()) {
      values[c].push_back(NAN);
    }
  }
  lines.back().end = size_;
}

void SurveyPoints::add(double px, double py, size_t c, float v) {
  addPosition(px, py);
  if (values.size() < columns()) values.resize(columns());
  for (size_t k = 0; k < columns(); ++k)
    if (k == c || !values[k].empty()) {
      if (values[k].empty()) startColumn(k);
      values[k].push_back(k == c ? v : NAN);
    }
}

void SurveyPoints::startColumn(size_t c) {
  values[c].reserve(std::max(reserved_, size_));
  // size_ already counts the current point: a first value at the fifth point gets four NANs here,
  // and the caller pushes the fifth entry.
  values[c].assign(size_ - 1, NAN);
}

void SurveyPoints::addPosition(double px, double py) {
  pendingX_[size_ % kBlock] = px;
  pendingY_[size_ % kBlock] = py;
  if (++size_ % kBlock == 0) pack();
}

// The full block waiting in pendingX_ and pendingY_ into steps from its
// south-west corner, the box's width and height in 2^32 - 1 steps.
void SurveyPoints::pack() {
  const auto [x0, x1] = std::minmax_element(pendingX_, pendingX_ + kBlock);
  const auto [y0, y1] = std::minmax_element(pendingY_, pendingY_ + kBlock);
  constexpr double kSteps = 4294967295.0;
  const Block b{*x0, *y0, (*x1 - *x0) / kSteps, (*y1 - *y0) / kSteps};
  auto step = [&](double v, double v0, double s) {
    // Points that share one x or y give a step of zero, which must not divide; a box 42949.67295
    // wide gives steps of 0.00001.
    return s > 0 ? static_cast<uint32_t>(std::min(kSteps, std::round((v - v0) / s))) : 0u;
  };
  for (size_t k = 0; k < kBlock; ++k) {
    steps_.push_back(step(pendingX_[k], b.x0, b.stepX));
    steps_.push_back(step(pendingY_[k], b.y0, b.stepY));
  }
  blocks_.push_back(b);
}

SurveyPoints::Bounds SurveyPoints::bounds() const {
  // With no points the box stays inside out, west above east.
  Bounds b{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (size_t i = 0; i < size_; ++i) {
    const auto [px, py] = position(i);
    b.west = std::min(b.west, px);
    b.east = std::max(b.east, px);
    b.south = std::min(b.south, py);
    b.north = std::max(b.north, py);
  }
  return b;
}
