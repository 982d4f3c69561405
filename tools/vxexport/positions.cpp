#include "positions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr LoggerTime kLongAgo = LLONG_MIN / 4;
constexpr LoggerTime kForever = LLONG_MAX;

LoggerTime distance(LoggerTime a, LoggerTime b) {
  return a > b ? a - b : b - a;
}

// Longitudes that straddle the antimeridian are joined the short way; f may
// lie outside 0..1 (extrapolation).
double lerpLongitude(double a, double b, double f) {
  if (b - a > 180.0) b -= 360.0;
  if (a - b > 180.0) b += 360.0;
  double v = a + (b - a) * f;
  if (v > 180.0) v -= 360.0;
  if (v < -180.0) v += 360.0;
  return v;
}

// The place at time t on the straight track from fix p to fix q (t outside
// their times extrapolates); the quality figures are those of the nearer.
Position along(const Fix& p, const Fix& q, LoggerTime t, Position::How how) {
  const LoggerTime span = q.at - p.at;
  const double f = span != 0 ? static_cast<double>(t - p.at) / span : 0.0;
  const Position& a = p.where;
  const Position& b = q.where;
  Position r = f <= 0.5 ? a : b;
  r.latitude = a.latitude + (b.latitude - a.latitude) * f;
  r.longitude = lerpLongitude(a.longitude, b.longitude, f);
  if (a.hasAltitude && b.hasAltitude) r.altitude = a.altitude + (b.altitude - a.altitude) * f;
  r.how = how;
  return r;
}

Position at(const Fix& f, Position::How how) {
  Position p = f.where;
  p.how = how;
  return p;
}

bool pauseKind(const Row& r) {
  return r.kind == RowKind::Comment || r.kind == RowKind::Station;
}

}  // namespace

double groundDistance(const Position& a, const Position& b) {
  constexpr double kRadius = 6371008.8;  // metres, the Earth's mean radius
  constexpr double kRadian = M_PI / 180.0;
  double dLon = b.longitude - a.longitude;
  if (dLon > 180.0) dLon -= 360.0;
  if (dLon < -180.0) dLon += 360.0;
  const double x = dLon * kRadian * std::cos((a.latitude + b.latitude) / 2 * kRadian);
  const double y = (b.latitude - a.latitude) * kRadian;
  return kRadius * std::sqrt(x * x + y * y);
}

Positioner::Positioner(const PositionRules& rules, RowSink& out) : rules_(rules), out_(&out) {}

Positioner::Waiting& Positioner::Queue::push() {
  if (count_ == slots_.size()) {
    std::vector<Waiting> grown(std::max<size_t>(16, 2 * slots_.size()));
    for (size_t i = 0; i < count_; ++i) grown[i] = (*this)[i];
    slots_.swap(grown);
    head_ = 0;
  }
  return (*this)[count_++];
}

// A time this much earlier than the latest is the clock set back, not the
// order of the file.
void Positioner::stepBack(LoggerTime t) {
  if (clockSet_ && t < now_ - rules_.maxGap - rules_.nearest - rules_.slack) finish();
}

void Positioner::row(const Row& r) {
  if (r.hasTime) stepBack(r.at);
  if (r.lineNumber != line_) enterLine(r.lineNumber);
  const bool pauseRow = pauseKind(r);
  if (pauseRow) startPause();
  if (queue_.empty()) recheck_ = true;  // the first row waiting
  Waiting& w = queue_.push();
  w.row = r;
  w.stretch = stretch_;
  w.done = w.pauseRow = w.decided = w.still = w.hasBefore = w.hasAfter = false;
  if (!r.hasTime) {
    w.done = true;
  } else {
    if (!clockSet_ || r.at > now_) now_ = r.at;
    clockSet_ = true;
    lastRowAt_ = r.at;
    if (pauseRow) {
      w.pauseRow = true;
      w.hasBefore = mergeable_;
      w.before = lastBefore_;
    } else if (pending_ && !rowAfterPause_) {
      rowAfterPause_ = true;
      firstAfterPause_ = r.at;
    }
  }
  settle();
}

void Positioner::pause(int lineNumber) {
  if (lineNumber != line_) enterLine(lineNumber);
  startPause();
  settle();
}

void Positioner::fix(const Fix& f) {
  stepBack(f.at);
  if (anyFix_ && f.at < lastFixAt_) finish();  // groups are stored in the order of their stamps
  if (f.lineNumber != line_) enterLine(f.lineNumber);
  if (pending_) {
    const bool late = rowAfterPause_ && f.at > firstAfterPause_ + rules_.maxGap;
    decidePause(late ? nullptr : &f);
  }
  fixes_.push_back({f, stretch_});
  lastFixAt_ = f.at;
  anyFix_ = true;
  recheck_ = true;
  if (!clockSet_ || f.at > now_) now_ = f.at;
  clockSet_ = true;
  settle();
}

void Positioner::clock(LoggerTime t) {
  stepBack(t);
  if (!clockSet_ || t > now_) now_ = t;
  clockSet_ = true;
  settle();
}

void Positioner::finish() {
  closeLine();
  line_ = -1;
  clockSet_ = false;
}

void Positioner::enterLine(int lineNumber) {
  closeLine();
  line_ = lineNumber;
}

// Every stretch of the line ends: nothing to come can place its rows.
void Positioner::closeLine() {
  if (pending_) decidePause(nullptr);
  stretch_ = ++stretches_;
  recheck_ = true;
  settle();
  fixes_.clear();
  anyFix_ = false;
}

void Positioner::startPause() {
  if (pending_ && !rowAfterPause_) return;  // records of one pause
  // The walk went on and paused again before any fix: that pause is over.
  if (pending_) decidePause(nullptr);
  mergeable_ = !fixes_.empty() && fixes_.back().stretch == stretch_;
  if (mergeable_) lastBefore_ = fixes_.back().fix;
  pendingFrom_ = stretch_;
  stretch_ = ++stretches_;
  pending_ = true;
  rowAfterPause_ = false;
  recheck_ = true;
}

// firstAfter: the first fix after the pause, in time; nullptr for none.
void Positioner::decidePause(const Fix* firstAfter) {
  const bool still = mergeable_ && firstAfter &&
                     groundDistance(lastBefore_.where, firstAfter->where) <= rules_.stillMetres;
  for (size_t i = 0; i < queue_.size(); ++i) {
    Waiting& w = queue_[i];
    if (w.stretch != stretch_) continue;
    if (w.pauseRow && !w.decided) {
      w.decided = true;
      w.still = still;
      w.hasAfter = firstAfter != nullptr;
      if (firstAfter) w.after = *firstAfter;
    }
    if (still) w.stretch = pendingFrom_;
  }
  if (still) stretch_ = pendingFrom_;
  pending_ = false;
  recheck_ = true;
}

bool Positioner::open(int stretch) const {
  return stretch == stretch_ || (pending_ && mergeable_ && stretch == pendingFrom_);
}

LoggerTime Positioner::lowestToCome() const {
  LoggerTime l = kLongAgo;
  if (anyFix_) l = lastFixAt_;
  if (clockSet_) l = std::max(l, now_ - rules_.slack);
  return l;
}

Positioner::Around Positioner::around(int stretch, LoggerTime t) const {
  // Few fixes are kept (those of the rows waiting): looked for from the
  // newest, where the rows are.
  Around r;
  r.end = fixes_.size();
  while (r.end > 0 && fixes_[r.end - 1].stretch > stretch) --r.end;
  r.first = r.end;
  while (r.first > 0 && fixes_[r.first - 1].stretch == stretch) --r.first;
  r.a = r.end;
  while (r.a > r.first && fixes_[r.a - 1].fix.at >= t) --r.a;
  r.b = r.a < r.end && fixes_[r.a].fix.at == t ? r.a : r.a > r.first ? r.a - 1 : r.end;
  return r;
}

// Whether a fix still to come could change the row's place (the fixes of
// its stretch around it in *near). When not, *until: it is once
// lowestToCome() passes it, if no fix nor the end of a pause comes first
// (kForever: only they can settle it).
bool Positioner::settled(const Waiting& w, LoggerTime* until, Around* near) const {
  *until = kForever;
  if (!w.row.hasTime) return true;
  if (w.pauseRow) return w.decided;
  // It may yet join the stretch before the pause.
  if (pending_ && mergeable_ && w.stretch == stretch_) return false;
  const Around& r = *near = around(w.stretch, w.row.at);
  if (!open(w.stretch)) return true;
  const LoggerTime t = w.row.at;
  const bool hasAfter = r.a < r.end, hasBefore = r.b < r.end;
  const LoggerTime next = hasAfter ? fixes_[r.a].fix.at : 0;
  const LoggerTime last = hasBefore ? fixes_[r.b].fix.at : 0;
  // The fix after the row places it from its side, along the track to the
  // fix beyond it, which may be still to come.
  const bool fromAfter = hasAfter && next - t <= rules_.nearest &&
                         !(hasBefore && (next - last <= rules_.maxGap || t - last <= next - t));
  if (fromAfter ? r.a + 1 < r.end : hasAfter) return true;
  // No fix to come is stamped before lowestToCome(): once past the reach
  // of the one beyond, or of one after the row, none can change it.
  *until = fromAfter   ? next + rules_.maxGap
           : hasBefore ? std::max(last + rules_.maxGap, t + rules_.nearest)
                       : t + rules_.nearest;
  return lowestToCome() > *until;
}

void Positioner::place(Waiting& w, const Around& near) const {
  Row& r = w.row;
  if (!r.hasTime) return;
  if (!w.pauseRow) {
    placeReading(r, near);
    return;
  }
  if (w.still) {
    // Where the operator stood: between the fixes around the pause.
    const LoggerTime t = std::clamp(r.at, w.before.at, std::max(w.before.at, w.after.at));
    r.position = along(w.before, w.after, t, Position::How::Interpolated);
    return;
  }
  const Fix* best = nullptr;
  for (const Fix* f : {w.hasBefore ? &w.before : nullptr, w.hasAfter ? &w.after : nullptr}) {
    if (!f || distance(f->at, r.at) > rules_.nearest) continue;
    if (!best || distance(f->at, r.at) < distance(best->at, r.at)) best = f;
  }
  if (best) r.position = at(*best, Position::How::Nearest);
}

void Positioner::placeReading(Row& r, const Around& near) const {
  const size_t first = near.first, end = near.end, a = near.a, b = near.b;
  const LoggerTime t = r.at;
  const Fix* after = a < end ? &fixes_[a].fix : nullptr;
  const Fix* before = b < end ? &fixes_[b].fix : nullptr;

  if (before && after && after->at - before->at <= rules_.maxGap) {
    r.position = along(*before, *after, t, Position::How::Interpolated);
    return;
  }
  // The nearer fix within reach, before the row where they are as near.
  const bool useBefore =
      before && t - before->at <= rules_.nearest && (!after || t - before->at <= after->at - t);
  const bool useAfter = !useBefore && after && after->at - t <= rules_.nearest;
  if (!useBefore && !useAfter) return;
  // Along the track there: that fix and the one beyond it, at most maxGap
  // apart; that fix alone where there is none.
  const Fix& nearest = useBefore ? *before : *after;
  const size_t beyond = useBefore ? (b > first ? b - 1 : end) : a + 1;
  if (beyond < end) {
    const Fix& other = fixes_[beyond].fix;
    const LoggerTime span = useBefore ? nearest.at - other.at : other.at - nearest.at;
    if (span > 0 && span <= rules_.maxGap) {
      r.position = useBefore ? along(other, nearest, t, Position::How::Extrapolated)
                             : along(nearest, other, t, Position::How::Extrapolated);
      return;
    }
  }
  r.position = at(nearest, Position::How::Nearest);
}

void Positioner::settle() {
  if (pending_ && rowAfterPause_ && lowestToCome() > firstAfterPause_ + rules_.maxGap)
    decidePause(nullptr);  // no fix came soon after the pause
  // Nothing has changed for the oldest row waiting, nor for those after it.
  if (!recheck_ && lowestToCome() <= until_) return;
  recheck_ = false;
  // Rows are settled oldest first: one that is not holds up those after it.
  until_ = kForever;
  for (size_t i = 0; i < queue_.size(); ++i) {
    Waiting& w = queue_[i];
    if (w.done) continue;
    Around near;
    if (!settled(w, &until_, &near)) break;
    until_ = kForever;
    place(w, near);
    w.done = true;
  }
  while (!queue_.empty() && queue_.front().done) {
    out_->row(queue_.front().row);
    queue_.pop();
  }
  prune();
}

// Fixes no row waiting or to come can use: of a stretch before the oldest
// row waiting, or more than two fixes before it in its own stretch. The
// stretch before an open pause keeps its last two, which the rows after the
// pause use if it joins them.
void Positioner::prune() {
  int stretch = stretch_;
  LoggerTime t = lastRowAt_;
  for (size_t i = 0; i < queue_.size(); ++i) {
    const Waiting& w = queue_[i];
    if (w.done || w.pauseRow) continue;
    stretch = w.stretch;
    t = w.row.at;
    break;
  }
  if (pending_ && mergeable_) stretch = std::min(stretch, pendingFrom_);
  size_t n = 0;
  while (n < fixes_.size()) {
    const StretchFix& f = fixes_[n];
    const bool older = f.stretch < stretch;
    const bool behind = n + 2 < fixes_.size() && fixes_[n + 2].stretch == f.stretch &&
                        fixes_[n + 1].stretch == f.stretch && fixes_[n + 2].fix.at <= t;
    if (!older && !behind) break;
    ++n;
  }
  if (n > 0) fixes_.erase(fixes_.begin(), fixes_.begin() + static_cast<long>(n));
}
