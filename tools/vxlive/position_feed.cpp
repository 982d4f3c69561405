/*
 * Places the readings of one data file on the map and passes rows, fixes and notes to a sink,
 * going on at each read from where the last one stopped. The coordinate system is chosen first,
 * from the user's wish and the survey's fixes, and a feed is built for it. Rows reach Out::row
 * either settled or still waiting for later fixes; told_ remembers the waiting ones, so that a
 * later change reaches the sink as a move and not as a second row.
 */
#include "position_feed.h"

#include <cmath>
#include <cstdio>

#include "gis.h"
#include "xyz_writer.h"

namespace {
const char kLocalName[] = "local metres from line and station";

// Meant for UTM codes: 32633 gives zone 33 N, from its last two digits and the 326 before them;
// 32733 gives 33 S.
std::string zoneName(int epsg) {
  return "UTM zone " + std::to_string(epsg % 100) + (epsg / 100 == 326 ? "N" : "S") +
         " (EPSG:" + std::to_string(epsg) + ")";
}

PositionRules positionRules(const FeedRules& rules) {
  PositionRules p;
  // Seconds become hundredths, 5.0 giving 500. The added half rounds: 0.29 * 100 falls just below
  // 29 and would be cut to 28.
  p.maxGap = static_cast<LoggerTime>(rules.maxGap * 100.0 + 0.5);
  return p;
}
}  // namespace

FixExtent fixesOf(RecordSource& source, const FeedRules& rules) {
  return fileFixes(source, rules.fixQualities);
}

bool chooseLiveSystem(const CrsChoice& asked, const FixExtent& survey, LiveSystem* system,
                      std::string* error) {
  LiveSystem s;
  if (asked.given && asked.kind == CrsChoice::Kind::Local) {
    s.kind = CrsChoice::Kind::Local;
  } else if (asked.given && asked.kind == CrsChoice::Kind::Epsg) {
    s.kind = CrsChoice::Kind::Epsg;
    s.epsg = asked.epsg;
  } else {
    // Without fixes, a UTM that was asked for stays UTM with zone 0, still to be found, while no
    // choice at all falls back to local. fromFixes lets systemMoved revise either one later.
    s.kind = survey.any || asked.given ? CrsChoice::Kind::Utm : CrsChoice::Kind::Local;
    s.epsg = survey.any ? surveyZone(survey) : 0;
    s.fromFixes = true;
  }
  if (s.epsg == 0) {
    s.name = s.kind == CrsChoice::Kind::Local ? kLocalName : "UTM (its zone from the fixes)";
  } else {
    std::unique_ptr<Projection> p = openProjection(s.epsg, error);
    if (!p) return false;
    s.name = p->name() + " (EPSG:" + std::to_string(s.epsg) + ")";
    s.unit = p->unit();
  }
  *system = s;
  return true;
}

bool systemMoved(const LiveSystem& system, const FixExtent& survey, int* epsg) {
  if (!system.fromFixes) return false;
  *epsg = survey.any ? surveyZone(survey) : 0;
  // When the first fix turns up in zone 33 N, the number goes from 0 to 32633 and the answer is
  // true.
  return *epsg != system.epsg;
}

std::string zoneNote(const LiveSystem& system, const FixExtent& file) {
  if (system.kind != CrsChoice::Kind::Utm || system.epsg == 0 || !file.any) return "";
  // Measured from the survey's zone: up to the warning threshold nothing is said, above it the
  // note speaks of stretched distances, and above the limit of files too far apart for one map.
  const double outside = degreesOutside(system.epsg, file);
  if (outside <= kOutsideZoneWarning) return "";
  const int own = surveyZone(file);
  if (outside > kOutsideZoneLimit)
    return "its fixes lie in " + zoneName(own) + ", too far from " + zoneName(system.epsg) +
           ", the zone of the survey's centre, for one map: vxexport refuses the survey as "
           "one; export the files apart, each with its --crs EPSG:N";
  char d[32];
  std::snprintf(d, sizeof d, "%.1f", outside);
  return std::string("fixes up to ") + d + " degrees of longitude outside " +
         zoneName(system.epsg) +
         ", the zone of the survey's centre: its distances there are stretched (its own "
         "zone is EPSG:" +
         std::to_string(own) + ")";
}

// Members are initialised in the order the class declares them, not the order of this list, so
// name_ and rules_ have to be declared before records_, which uses both. The callbacks capture
// this, so a feed must not be moved or copied once built.
PositionFeed::PositionFeed(const LiveSystem& system, const FeedRules& rules, std::string name,
                           Sink& sink)
    : system_(system),
      rules_(rules),
      name_(std::move(name)),
      sink_(sink),
      records_(name_.c_str(), positionRules(rules), walkOptions(), settled_) {
  if (system.epsg != 0) {
    std::string why;
    proj_ = openProjection(system.epsg, &why);
  }
}

WalkOptions PositionFeed::walkOptions() {
  WalkOptions wo;
  wo.fixQualities = rules_.fixQualities;
  wo.damaged = [this](const std::string& what) { sink_.note(what); };
  wo.fix = [this](const Fix& f) {
    // Counted before projecting, so the extent also grows while there is no projection, when a
    // zone is still to be chosen.
    fixes_.add(f.where.latitude, f.where.longitude);
    Spot s;
    if (project(f.where.latitude, f.where.longitude, &s)) s.placing = Placing::Nearest;
    sink_.fix(f, s);
  };
  return wo;
}

bool PositionFeed::project(double latitude, double longitude, Spot* s) const {
  s->has = proj_ && proj_->forward(latitude, longitude, &s->x, &s->y);
  return s->has;
}

Spot PositionFeed::place(const Row& r, bool waiting) {
  Spot s;
  if (system_.kind == CrsChoice::Kind::Local) {
    // As vxexport's local coordinates: the line's name read as a number.
    if (r.lineNumber > 0 && r.lineNumber != lineNumber_) {
      lineNumber_ = r.lineNumber;
      lineOk_ = lineValue(r.line, sizeof r.line, &line_);
      // notedLine_ holds the highest line complained of. Waiting rows run ahead and settled ones
      // then return to earlier lines, which would otherwise repeat the note.
      if (!lineOk_ && lineNumber_ > notedLine_) {
        notedLine_ = lineNumber_;
        sink_.note("line '" + lineName(r) + "' (line " + std::to_string(r.lineNumber) +
                   " of the file): its name is not a number, so local coordinates cannot "
                   "place it");
      }
    }
    s.has = r.lineNumber > 0 && lineOk_ && r.hasStation &&
            localXY(r.direction, line_, r.station, &s.x, &s.y);
    s.placing = s.has ? Placing::Local : Placing::None;
    return s;
  }
  if (r.position.how == Position::How::None ||
      !project(r.position.latitude, r.position.longitude, &s))
    return s;
  switch (r.position.how) {
    case Position::How::Interpolated:
      s.placing = Placing::Interpolated;
      break;
    case Position::How::Extrapolated:
      s.placing = Placing::Extrapolated;
      break;
    default:
      s.placing = Placing::Nearest;
      break;
  }
  // This hides how the position was found, so a projected row differs from its waiting version
  // once settled, even at the same x and y, and the sink is told.
  if (waiting) s.placing = Placing::Waiting;
  return s;
}

// told_ is a queue in file order. Say records 10, 11 and 12 were waiting: when 10 and 11 settle
// they leave at the front, and the next waiting pass meets 12 at index 0 and appends 13.
void PositionFeed::Out::row(const Row& r) {
  PositionFeed& f = feed_;
  const Spot s = f.place(r, waiting_);
  auto same = [&](const Spot& t) {
    return t.has == s.has && t.x == s.x && t.y == s.y && t.placing == s.placing;
  };
  if (waiting_) {
    // Told at the last read: told again where it moved.
    if (f.recheck_ < f.told_.size() && f.told_[f.recheck_].record == r.record) {
      Told& t = f.told_[f.recheck_++];
      if (!same(t.spot)) {
        t.spot = s;
        f.sink_.moved(r, t.number, s);
      }
      return;
    }
    f.told_.push_back({r.record, f.sink_.row(r, s), s});
    // Past the end, so that the next new row of this pass is appended too.
    f.recheck_ = f.told_.size();
    return;
  }
  if (!f.told_.empty() && f.told_.front().record == r.record) {
    // A copy, because pop_front destroys the element.
    const Told t = f.told_.front();
    f.told_.pop_front();
    if (!same(t.spot)) f.sink_.moved(r, t.number, s);
    return;
  }
  f.sink_.row(r, s);
}

bool PositionFeed::read(RecordSource& source, std::string* error) {
  // A file whose first item was refused stays refused, and *error is not written again.
  if (refused_) return false;
  RecordReader reader(source, pos_);
  Item item;
  while (reader.next(item)) {
    if (!started_) {
      if (!records_.start(item, error)) {
        refused_ = true;
        return false;
      }
      started_ = true;
      continue;
    }
    records_.record(item);
  }
  pos_ = reader.position();
  // Reset after the settled rows have left told_, so the waiting pass compares from its present
  // front.
  recheck_ = 0;
  records_.provisional(waiting_);
  return true;
}

// Keeps the last usable fix in the bytes. Neither the sink nor fixes_ hears of it, and *s stays
// untouched when none is found, as happens without a projection.
bool PositionFeed::heldPosition(const std::string& gps, Spot* s) const {
  BufferSource source(gps.data(), gps.size());
  RecordReader reader(source);
  Item item;
  bool found = false;
  while (reader.next(item)) {
    GgaFix gga;
    if (item.kind != ItemKind::Gps ||
        gpsGroupUse(item.gps, rules_.fixQualities, &gga) != GroupUse::Fix)
      continue;
    Spot here;
    if (!project(gga.latitude, gga.longitude, &here)) continue;
    here.placing = Placing::Nearest;
    *s = here;
    found = true;
  }
  return found;
}
