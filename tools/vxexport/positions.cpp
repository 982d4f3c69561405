#include "positions.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr LoggerTime kNearest = 100;  // one second

LoggerTime distance(LoggerTime a, LoggerTime b) {
  return a > b ? a - b : b - a;
}

// Longitudes that straddle the antimeridian are joined the short way.
double lerpLongitude(double a, double b, double f) {
  if (b - a > 180.0) b -= 360.0;
  if (a - b > 180.0) b += 360.0;
  double v = a + (b - a) * f;
  if (v > 180.0) v -= 360.0;
  if (v < -180.0) v += 360.0;
  return v;
}
}  // namespace

void Positioner::place(Row& r, const Fix* before, const Fix* after) const {
  if (before && after && before->at <= r.at && r.at <= after->at &&
      after->at - before->at <= maxGap_) {
    const LoggerTime span = after->at - before->at;
    const double f = span > 0 ? static_cast<double>(r.at - before->at) / span : 0.0;
    const Position& a = before->where;
    const Position& b = after->where;
    // The quality figures are those of the nearer fix.
    Position p = f <= 0.5 ? a : b;
    p.latitude = a.latitude + (b.latitude - a.latitude) * f;
    p.longitude = lerpLongitude(a.longitude, b.longitude, f);
    if (a.hasAltitude && b.hasAltitude) p.altitude = a.altitude + (b.altitude - a.altitude) * f;
    p.how = Position::How::Interpolated;
    r.position = p;
    return;
  }
  const Fix* best = nullptr;
  for (const Fix* f : {before, after}) {
    if (!f || distance(f->at, r.at) > kNearest) continue;
    if (!best || distance(f->at, r.at) < distance(best->at, r.at)) best = f;
  }
  if (best) {
    r.position = best->where;
    r.position.how = Position::How::Nearest;
  }
}

Positioner::Waiting& Positioner::Queue::push(const Row& r) {
  if (count_ == slots_.size()) {
    std::vector<Waiting> grown(std::max<size_t>(16, 2 * slots_.size()));
    for (size_t i = 0; i < count_; ++i) grown[i] = (*this)[i];
    slots_.swap(grown);
    head_ = 0;
  }
  Waiting& w = (*this)[count_++];
  w.row = r;
  w.done = false;
  return w;
}

void Positioner::row(const Row& r) {
  if (r.hasTime) clock(r.at);
  Waiting& w = queue_.push(r);
  if (!r.hasTime) {
    w.done = true;
  } else if (fixes_ > 0 && r.at <= last_.at) {
    // Behind the latest fix already: it lies between the two latest.
    place(w.row, fixes_ > 1 ? &beforeLast_ : nullptr, &last_);
    w.done = true;
  }
  drain();
}

void Positioner::fix(const Fix& f) {
  clock(f.at);
  // Rows wait in time order: the first one after the fix ends the search.
  for (size_t i = 0; i < queue_.size(); ++i) {
    Waiting& w = queue_[i];
    if (w.done) continue;
    if (w.row.at > f.at) break;
    place(w.row, fixes_ > 0 ? &last_ : nullptr, &f);
    w.done = true;
  }
  beforeLast_ = last_;
  last_ = f;
  fixes_ = std::min(fixes_ + 1, 2);
  drain();
}

void Positioner::clock(LoggerTime t) {
  if (clockSet_ && t < now_ - maxGap_ - kNearest) {
    // The clock went back (set back, or a line dated earlier): nothing on
    // either side of the step places anything on the other.
    finish();
  }
  if (!clockSet_ || t > now_) now_ = t;
  clockSet_ = true;
  // A later fix can still place a row when it comes within a second of it,
  // or within the gap after the latest fix.
  for (size_t i = 0; i < queue_.size(); ++i) {
    Waiting& w = queue_[i];
    if (w.done) continue;
    LoggerTime until = w.row.at + kNearest;
    if (fixes_ > 0) until = std::max(until, last_.at + maxGap_);
    if (now_ <= until) break;  // nor any later row
    place(w.row, fixes_ > 0 ? &last_ : nullptr, nullptr);
    w.done = true;
  }
  drain();
}

void Positioner::finish() {
  for (size_t i = 0; i < queue_.size(); ++i)
    if (Waiting& w = queue_[i]; !w.done) {
      place(w.row, fixes_ > 0 ? &last_ : nullptr, nullptr);
      w.done = true;
    }
  drain();
  fixes_ = 0;
  clockSet_ = false;
}

void Positioner::drain() {
  while (!queue_.empty() && queue_.front().done) {
    out_.row(queue_.front().row);
    queue_.pop();
  }
}
