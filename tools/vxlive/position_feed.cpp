#include "position_feed.h"

#include <cmath>
#include <cstring>

#include "core/nmea_sentence.h"
#include "gis.h"
#include "output.h"
#include "xyz_writer.h"

namespace {
const char kLocalName[] = "local metres from line and station";
}

bool chooseLiveSystem(const CrsChoice& asked, const std::vector<RecordSource*>& files,
                      LiveSystem* system, std::string* error) {
  LiveSystem s;
  if (asked.given && asked.kind == CrsChoice::Kind::Local) {
    s.kind = CrsChoice::Kind::Local;
  } else if (asked.given && asked.kind == CrsChoice::Kind::Epsg) {
    s.kind = CrsChoice::Kind::Epsg;
    s.epsg = asked.epsg;
  } else {
    double lat = 0, lon = 0;
    bool found = false;
    for (RecordSource* f : files)
      if (firstFix(*f, &lat, &lon)) {
        found = true;
        break;
      }
    s.kind = found || asked.given ? CrsChoice::Kind::Utm : CrsChoice::Kind::Local;
    s.epsg = found ? utmEpsg(lat, lon) : 0;
    s.untilFix = !found;
  }
  if (s.epsg == 0) {
    s.name = s.kind == CrsChoice::Kind::Local ? kLocalName : "UTM (its zone from the first fix)";
  } else {
    std::unique_ptr<Projection> p = openProjection(s.epsg, error);
    if (!p) return false;
    s.name = p->name() + " (EPSG:" + std::to_string(s.epsg) + ")";
  }
  *system = s;
  return true;
}

// Rows as vxexport's positions hand them on: settled, or (while settle()
// runs a copy of the positions to its end) as they stand.
class PositionFeed::Out : public RowSink {
 public:
  explicit Out(PositionFeed& feed) : feed_(feed) {}
  void row(const Row& r) override {
    PositionFeed& f = feed_;
    if (f.settling_) {
      const Spot s = f.place(r, true);
      if (f.settleAt_ < f.told_.size() && f.told_[f.settleAt_].record == r.record) {
        Told& t = f.told_[f.settleAt_++];
        if (t.spot.has != s.has || t.spot.x != s.x || t.spot.y != s.y) {
          t.spot = s;
          f.sink_.moved(r, t.number, s);
        }
      } else {
        f.told_.push_back({r.record, f.sink_.row(r, s), s});
        f.settleAt_ = f.told_.size();
      }
      return;
    }
    const Spot s = f.place(r, false);
    if (!f.told_.empty() && f.told_.front().record == r.record) {
      const Told t = f.told_.front();
      f.told_.pop_front();

      if (t.spot.has != s.has || t.spot.x != s.x || t.spot.y != s.y || t.spot.placing != s.placing)
        f.sink_.moved(r, t.number, s);
      return;
    }
    f.sink_.row(r, s);
  }

 private:
  PositionFeed& feed_;
};

// What the file walk hands on: rows to the positions (or, in local
// coordinates, which need no fix, straight out), fixes to both.
class PositionFeed::Walk : public WalkSink {
 public:
  explicit Walk(PositionFeed& feed) : feed_(feed) {}
  void row(const Row& r) override {
    if (feed_.system_.kind == CrsChoice::Kind::Local)
      feed_.sink_.row(r, feed_.place(r, false));
    else
      feed_.positions_->row(r);
  }
  void fix(const Fix& f) override {
    Spot s;
    if (feed_.project(f.where.latitude, f.where.longitude, &s)) s.placing = Placing::Nearest;
    feed_.sink_.fix(f, s);
    if (feed_.system_.kind != CrsChoice::Kind::Local) feed_.positions_->fix(f);
  }
  void clock(LoggerTime t) override {
    if (feed_.system_.kind != CrsChoice::Kind::Local) feed_.positions_->clock(t);
  }

 private:
  PositionFeed& feed_;
};

PositionFeed::PositionFeed(const LiveSystem& system, double maxGapSeconds, Sink& sink)
    : system_(system),
      maxGap_(static_cast<LoggerTime>(maxGapSeconds * 100.0 + 0.5)),
      sink_(sink),
      out_(std::make_unique<Out>(*this)),
      positions_(std::make_unique<Positioner>(maxGap_, *out_)) {
  if (system.epsg != 0) {
    std::string why;
    proj_ = openProjection(system.epsg, &why);
  }
}

PositionFeed::~PositionFeed() = default;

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
      if (!lineOk_)
        sink_.note("line '" + lineName(r) + "' (line " + std::to_string(r.lineNumber) +
                   " of the file): its name is not a number, so local coordinates cannot "
                   "place it");
    }
    s.has = r.lineNumber > 0 && lineOk_ && r.hasStation &&
            localXY(r.direction, line_, r.station, &s.x, &s.y);
    s.placing = s.has ? Placing::Local : Placing::None;
    return s;
  }
  if (r.position.how != Position::How::None &&
      project(r.position.latitude, r.position.longitude, &s))
    s.placing = waiting                                         ? Placing::Waiting
                : r.position.how == Position::How::Interpolated ? Placing::Interpolated
                                                                : Placing::Nearest;
  return s;
}

bool PositionFeed::walk(RecordSource& source, const char* name, std::string* error) {
  WalkOptions wo;
  wo.damaged = [this](const std::string& what) { sink_.note(what); };
  Walk walk(*this);
  FileCounts counts;
  if (!walkFile(source, name, wo, walk, counts, error)) return false;
  if (system_.kind != CrsChoice::Kind::Local) positions_->finish();
  return true;
}

void PositionFeed::settle() {
  if (system_.kind == CrsChoice::Kind::Local || positions_->waiting() == 0) return;
  // A copy of the positions, run to its end as if the file ended here.
  Positioner probe(*positions_);
  settling_ = true;
  settleAt_ = 0;
  probe.finish();
  settling_ = false;
}

bool PositionFeed::heldPosition(const std::string& gps, Spot* s) const {
  BufferSource source(gps.data(), gps.size());
  RecordReader reader(source);
  Item item;
  bool found = false;
  while (reader.next(item)) {
    if (item.kind != ItemKind::Gps) continue;
    const std::string& g = item.gps.sentence;
    GgaFix gga;
    if (g.empty() || g[0] != '$' || !nmeaIsType(g, "GGA") || !nmeaChecksumOk(g) ||
        !parseGga(g, gga) || !gga.hasPosition || gga.quality <= 0)
      continue;
    Spot here;
    if (!project(gga.latitude, gga.longitude, &here)) continue;
    here.placing = Placing::Nearest;
    *s = here;
    found = true;
  }
  return found;
}
