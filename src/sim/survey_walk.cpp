#include "sim/survey_walk.h"

#include <cmath>
#include <cstdlib>

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "platform/machine/machine.h"

namespace sim {

namespace {

constexpr double kSame = 1e-9;  // metres: two places this close are one

bool eastWest(int direction) {
  return direction == 0 || direction == 3;
}

// The way a direction runs along its axis: East and North +1.
double sense(int direction) {
  return direction == 0 || direction == 1 ? -1.0 : 1.0;
}

// The number of the survey setup's line, when its name is one.
bool lineNumber(double* v) {
  char* end = nullptr;
  *v = std::strtod(survey.surLine, &end);
  if (end == survey.surLine) return false;
  while (*end == ' ') ++end;
  return *end == 0 && std::isfinite(*v);
}

}  // namespace

std::shared_ptr<SurveyWalk> SurveyWalk::shared() {
  static std::weak_ptr<SurveyWalk> live;
  std::shared_ptr<SurveyWalk> walk = live.lock();
  if (!walk) {
    walk = std::make_shared<SurveyWalk>();
    live = walk;
  }
  return walk;
}

SurveyWalk::SurveyWalk() {
  line_ = lineOfSetup();
  Plan start;
  start.from = ground(line_, survey.currStation);
  start.stroll = true;
  (start.from.eastWest ? start.stepEast : start.stepNorth) = sense(line_.direction);
  start.pace = kStrollPace;
  plans_.push_back(start);
}

SurveyWalk::Line SurveyWalk::lineOfSetup() const {
  Line l = line_;
  double n = 0;
  if (lineNumber(&n)) l.offset = n;
  l.direction = survey.lineDir >= 0 && survey.lineDir <= 3 ? survey.lineDir : 3;
  l.sense = sense(l.direction) * (survey.stationInc < 0 ? -1.0 : 1.0);
  return l;
}

GroundPoint SurveyWalk::ground(const Line& l, double station) const {
  GroundPoint g;
  g.eastWest = eastWest(l.direction);
  const double along = l.sense * station;
  g.east = g.eastWest ? along : l.offset;
  g.north = g.eastWest ? l.offset : along;
  return g;
}

GroundPoint SurveyWalk::where(const Plan& p, int64_t ms) {
  const double seconds = static_cast<double>(std::max<int64_t>(0, ms - p.fromMs)) / 1000.0;
  GroundPoint g = p.from;
  if (p.stroll) {
    g.east += p.stepEast * p.pace * seconds;
    g.north += p.stepNorth * p.pace * seconds;
    return g;
  }
  const double de = p.toEast - p.from.east, dn = p.toNorth - p.from.north;
  const double d = std::hypot(de, dn);
  if (d < kSame) return g;
  const double walked = std::min(d, p.pace * seconds);
  g.east += de / d * walked;
  g.north += dn / d * walked;
  return g;
}

GroundPoint SurveyWalk::positionAt(int64_t ms) const {
  for (auto it = plans_.rbegin(); it != plans_.rend(); ++it)
    if (it->fromMs <= ms) return where(*it, ms);
  return plans_.front().from;
}

GroundPoint SurveyWalk::at(int64_t ms) {
  follow(pc::backend().nowMs());
  return positionAt(ms);
}

void SurveyWalk::push(const Plan& p) {
  plans_.push_back(p);
  while (plans_.size() > 1 && plans_[1].fromMs < p.fromMs - kHistoryMs) plans_.pop_front();
}

void SurveyWalk::follow(int64_t nowMs) {
  if (nowMs < followedMs_) return;
  followedMs_ = nowMs;
  const GroundPoint here = positionAt(nowMs);
  Plan p;
  p.fromMs = nowMs;
  if (noDataFile()) {
    // Strolling along the line of the setup, stepped over to it when it changed.
    line_ = lineOfSetup();
    p.from = here;
    p.from.eastWest = eastWest(line_.direction);
    (p.from.eastWest ? p.from.north : p.from.east) = line_.offset;
    p.stroll = true;
    (p.from.eastWest ? p.stepEast : p.stepNorth) = sense(line_.direction);
    p.pace = kStrollPace;
    const Plan& last = plans_.back();
    const GroundPoint there = where(last, nowMs);
    if (last.stroll && last.from.eastWest == p.from.eastWest &&
        std::hypot(there.east - p.from.east, there.north - p.from.north) < kSame &&
        last.stepEast == p.stepEast && last.stepNorth == p.stepNorth)
      return;  // strolling on as before
    push(p);
    return;
  }
  // A line the logger has started (a New Line menu still open has changed
  // the name, not yet the direction: it is not walked).
  if (run.startStationTag == 0) line_ = lineOfSetup();
  const double inc = survey.stationInc;
  const bool stays = run.startStationTag == 0 || run.numofread > 1;
  const GroundPoint to = ground(line_, survey.currStation + (stays ? 0.0 : inc));
  const Plan& last = plans_.back();
  if (!last.stroll && last.from.eastWest == to.eastWest &&
      std::hypot(last.toEast - to.east, last.toNorth - to.north) < kSame)
    return;  // on the way there, or there
  p.toEast = to.east;
  p.toNorth = to.north;
  // A station's step along the line is walked, in the time a step takes (a
  // time increment in Auto mode, a station increment at 1 m/s otherwise),
  // however far behind the operator is; anything else (another line, a
  // station set by hand) is where the operator goes before the next
  // reading: there at once.
  const double step = std::max(std::fabs(inc), 1e-3);
  const double away = std::hypot(to.east - here.east, to.north - here.north);
  const bool onLine =
      here.eastWest == to.eastWest &&
      std::fabs((to.eastWest ? to.north - here.north : to.east - here.east)) < kSame;
  const bool walks = onLine && away <= 1.5 * step + 0.05;
  const double pace =
      survey.instrumentModeSav == 0 && survey.timeInc > 0.0f ? step / survey.timeInc : kStrollPace;
  p.pace = pace * std::max(1.0, away / step);
  p.from = walks ? here : to;
  p.from.eastWest = to.eastWest;
  push(p);
}

}  // namespace sim
