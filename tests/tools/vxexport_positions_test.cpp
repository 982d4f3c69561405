// Positions of rows from the fixes around them, fed as a file feeds them:
// the rules on small walks (a table of cases), and on long random surveys
// the same rows in the same places whatever the order of the GPS groups
// among the records, against a reference that sees the whole file at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "column_encode.h"
#include "positions.h"

namespace {

constexpr double kLat0 = 46.0, kLon0 = 7.0;
// Degrees of a metre east and north at kLat0.
const double kEast = 1.0 / (111195.08 * std::cos(kLat0 * M_PI / 180.0));
constexpr double kNorth = 1.0 / 111195.08;

// What the file holds, in file order.
struct Event {
  enum Kind { Reading, Comment, Station, Fix, DeletedComment } kind;
  int line = 1;
  LoggerTime at = 0;
  double east = 0, north = 0;  // metres, for a fix
};

struct Placed {
  long record;
  Position::How how;
  double east, north;  // metres from kLat0, kLon0
};

struct Collect : RowSink {
  std::vector<Placed> rows;
  void row(const Row& r) override {
    rows.push_back({r.record, r.position.how, (r.position.longitude - kLon0) / kEast,
                    (r.position.latitude - kLat0) / kNorth});
  }
};

std::vector<Placed> feed(const std::vector<Event>& events, const PositionRules& rules = {}) {
  Collect out;
  Positioner p(rules, out);
  long record = 0;
  for (const Event& e : events) {
    if (e.kind == Event::Fix) {
      Fix f;
      f.at = e.at;
      f.lineNumber = e.line;
      f.where.latitude = kLat0 + e.north * kNorth;
      f.where.longitude = kLon0 + e.east * kEast;
      f.where.quality = 1;
      p.fix(f);
      continue;
    }
    if (e.kind == Event::DeletedComment) {
      p.pause(e.line);
      continue;
    }
    Row r;
    r.kind = e.kind == Event::Reading   ? RowKind::Reading
             : e.kind == Event::Comment ? RowKind::Comment
                                        : RowKind::Station;
    r.record = ++record;
    r.lineNumber = e.line;
    r.hasTime = true;
    r.at = e.at;
    p.row(r);
  }
  p.finish();
  return out.rows;
}

Event fix(LoggerTime at, double east, double north = 0, int line = 1) {
  return {Event::Fix, line, at, east, north};
}
Event reading(LoggerTime at, int line = 1) {
  return {Event::Reading, line, at};
}
Event comment(LoggerTime at, int line = 1) {
  return {Event::Comment, line, at};
}
Event station(LoggerTime at, int line = 1) {
  return {Event::Station, line, at};
}

// Walks at a metre a second east (a fix at each second, east = seconds),
// times in hundredths.
TEST(Positions, TheRulesOnShortWalks) {
  using H = Position::How;
  struct Case {
    const char* what;
    std::vector<Event> events;
    size_t row;  // the row the case is about, from 0
    H how;
    double east, north;  // where it is placed, metres
  };
  const Case cases[] = {
      {"between two fixes",
       {fix(1000, 10), fix(1100, 11), reading(1050)},
       0,
       H::Interpolated,
       10.5,
       0},
      {"at a fix", {fix(1000, 10), reading(1000), fix(1100, 11)}, 0, H::Interpolated, 10, 0},
      {"after the last fix, along the track",
       {fix(1000, 10), fix(1100, 11), reading(1160)},
       0,
       H::Extrapolated,
       11.6,
       0},
      {"before the first fix, along the track",
       {reading(940), fix(1000, 10), fix(1100, 11)},
       0,
       H::Extrapolated,
       9.4,
       0},
      {"more than a second after the last fix",
       {fix(1000, 10), fix(1100, 11), reading(1220)},
       0,
       H::None,
       0,
       0},
      {"after the only fix", {fix(1000, 10), reading(1080)}, 0, H::Nearest, 10, 0},
      {"in a gap longer than --max-gap, near its start",
       {fix(1000, 10), reading(1040), fix(1600, 16)},
       0,
       H::Nearest,
       10,
       0},
      {"in the middle of a long gap",
       {fix(1000, 10), reading(1300), fix(1600, 16)},
       0,
       H::None,
       0,
       0},
      // The next line starts 10 m north: the end of this one stays on it.
      {"at a line's end before New Line",
       {fix(1000, 10), fix(1100, 11), reading(1150), fix(1300, 11, 10, 2), fix(1400, 10, 10, 2)},
       0,
       H::Extrapolated,
       11.5,
       0},
      // A station set by hand after walking 20 m north in Stand-by.
      {"before a New Station that moved the operator",
       {fix(1000, 10), fix(1100, 11), reading(1150), station(1200), fix(1300, 12, 20),
        fix(1400, 13, 20)},
       0,
       H::Extrapolated,
       11.5,
       0},
      {"after it, before the first fix there",
       {fix(1000, 10), fix(1100, 11), station(1200), reading(1250), fix(1300, 12, 20),
        fix(1400, 13, 20)},
       1,
       H::Extrapolated,
       11.5,
       20},
      {"a comment where the operator moved",
       {fix(1000, 10), fix(1100, 11), comment(1300), fix(1500, 31)},
       0,
       H::None,
       0,
       0},
      // 8 s in Stand-by, standing: the comment has the place.
      {"a comment where the operator stood",
       {fix(1000, 10), fix(1100, 11), comment(1500), reading(1900), fix(1900, 11.5),
        fix(2000, 12.5)},
       0,
       H::Interpolated,
       11.25,
       0},
      {"a comment typed at once after the pause, the operator moved",
       {fix(1000, 10), fix(1100, 11), comment(1150), reading(1900), fix(1900, 40)},
       0,
       H::Nearest,
       11,
       0},
      // Readings across a pause where the operator stood, the fixes around
      // it within --max-gap: interpolated as if there were none.
      {"across a short pause standing still",
       {fix(1000, 10), fix(1100, 10), comment(1200), reading(1250), fix(1400, 11)},
       1,
       H::Interpolated,
       10.5,
       0},
      {"a deleted comment is a pause too",
       {fix(1000, 10),
        fix(1100, 11),
        {Event::DeletedComment, 1, 1200},
        reading(1250),
        fix(1300, 30),
        fix(1400, 31)},
       0,
       H::Extrapolated,
       29.5,
       0},
      // The first fix after the pause came more than --max-gap after the
      // walk went on: no sign that the operator stood.
      {"a fix long after the pause",
       {fix(1000, 10), fix(1100, 11), comment(1200), reading(1300), fix(1900, 11)},
       1,
       H::None,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Placed> rows = feed(c.events);
    ASSERT_LT(c.row, rows.size());
    const Placed& r = rows[c.row];
    EXPECT_EQ(positionName(r.how), positionName(c.how));
    if (c.how != H::None) {
      EXPECT_NEAR(r.east, c.east, 1e-6);
      EXPECT_NEAR(r.north, c.north, 1e-6);
    }
  }
}

// Rows wait until their place is settled, however long the file, and leave
// in file order.
TEST(Positions, RowsWaitOnlyUntilTheirPlaceIsSettled) {
  struct Count : RowSink {
    long n = 0;
    long outOfOrder = 0;  // rows that left before an earlier one
    void row(const Row& r) override {
      if (r.record != ++n) ++outOfOrder;
    }
  } out;
  Positioner p(PositionRules{}, out);
  Fix f;
  p.fix(f);
  size_t most = 0;
  for (long i = 1; i < 100000; ++i) {
    Row r;
    r.hasTime = true;
    // Ten readings a second and no further fix; half-way the clock is set
    // back by an hour.
    r.at = (i < 50000 ? i : i - 36000) * 10;
    r.record = i;
    p.row(r);
    most = std::max(most, p.waiting());
  }
  // Rows that all wait (no time passes) after the queue has turned over:
  // it grows with its oldest rows anywhere in it.
  for (long i = 99999; i < 100300; ++i) {
    Row r;
    r.hasTime = true;
    r.at = (99999 - 36000) * 10;  // the time of the last row
    r.record = i + 1;
    p.row(r);
  }
  p.finish();
  EXPECT_EQ(out.n, 100300);
  EXPECT_EQ(out.outOfOrder, 0);  // in file order, however many waited at once
  // The rows of the 5 s gap after the fix, a second, and the 2 s a group
  // may come late.
  EXPECT_LE(most, 81u);
}

// The same survey placed by a reference that sees every fix of the file at
// once (in time order), with the rules as they read.
class Reference {
 public:
  Reference(const std::vector<Event>& events, const PositionRules& rules)
      : events_(events), rules_(rules), stretchOf_(events.size(), 0), pauseOf_(events.size(), -1) {
    // Stretches: a new one at each line, and at each pause unless the fixes
    // around it lie within stillMetres (the first after it no later than
    // --max-gap after the walk went on). Pause records with no reading
    // between them are one pause.
    int stretch = 0, line = -1;
    bool open = false;  // a pause whose first fix after it has not come
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      if (e.line != line) {
        if (open) decide(nullptr, &stretch);
        open = false;
        line = e.line;
        ++stretch;
      }
      if (e.kind == Event::Reading) {
        if (open && !walkedOn_) {
          walkedOn_ = true;
          walkedOnAt_ = e.at;
        }
      } else if (e.kind == Event::Fix) {
        if (open) decide(walkedOn_ && e.at > walkedOnAt_ + rules.maxGap ? nullptr : &e, &stretch);
        open = false;
      } else if (!open || walkedOn_) {
        if (open) decide(nullptr, &stretch);
        Pause q;
        q.from = stretch;
        for (size_t k = 0; k < i; ++k)
          if (events[k].kind == Event::Fix && stretchOf_[k] == stretch) q.before = &events[k];
        q.to = ++stretch;
        pauses_.push_back(q);
        open = true;
        walkedOn_ = false;
      }
      if (e.kind == Event::Comment || e.kind == Event::Station || e.kind == Event::DeletedComment)
        pauseOf_[i] = static_cast<long>(pauses_.size()) - 1;
      stretchOf_[i] = stretch;
    }
  }

  std::vector<Placed> rows() const {
    std::vector<Placed> out;
    long record = 0;
    for (size_t i = 0; i < events_.size(); ++i) {
      const Event& e = events_[i];
      if (e.kind == Event::Fix || e.kind == Event::DeletedComment) continue;
      Placed p{++record, Position::How::None, 0, 0};
      if (e.kind == Event::Reading)
        reading(e, stretchOf_[i], &p);
      else
        pauseRow(e, pauses_[static_cast<size_t>(pauseOf_[i])], &p);
      out.push_back(p);
    }
    return out;
  }

 private:
  struct Pause {
    int from = 0, to = 0;
    const Event* before = nullptr;
    const Event* after = nullptr;
    bool still = false;
  };
  void decide(const Event* after, int* stretch) {
    Pause& q = pauses_.back();
    q.after = after;
    q.still = q.before && after &&
              std::hypot(after->east - q.before->east, after->north - q.before->north) <=
                  rules_.stillMetres;
    if (!q.still) return;
    for (int& s : stretchOf_)
      if (s == q.to) s = q.from;
    *stretch = q.from;
  }
  static void at(const Event& a, const Event& b, LoggerTime t, Position::How how, Placed* p) {
    const double f = b.at != a.at ? static_cast<double>(t - a.at) / (b.at - a.at) : 0.0;
    p->how = how;
    p->east = a.east + (b.east - a.east) * f;
    p->north = a.north + (b.north - a.north) * f;
  }
  void reading(const Event& e, int stretch, Placed* p) const {
    std::vector<const Event*> f;
    for (size_t k = 0; k < events_.size(); ++k)
      if (events_[k].kind == Event::Fix && stretchOf_[k] == stretch) f.push_back(&events_[k]);
    const Event *before = nullptr, *after = nullptr;
    size_t b = 0, a = 0;
    for (size_t k = 0; k < f.size(); ++k) {
      if (f[k]->at <= e.at) before = f[b = k];
      if (f[k]->at >= e.at && !after) after = f[a = k];
    }
    const LoggerTime gap = rules_.maxGap, near = rules_.nearest;
    if (before && after && after->at - before->at <= gap) {
      at(*before, *after, e.at, Position::How::Interpolated, p);
      return;
    }
    const bool fromBefore =
        before && e.at - before->at <= near && (!after || e.at - before->at <= after->at - e.at);
    const bool fromAfter = !fromBefore && after && after->at - e.at <= near;
    if (fromBefore) {
      if (b > 0 && before->at > f[b - 1]->at && before->at - f[b - 1]->at <= gap)
        at(*f[b - 1], *before, e.at, Position::How::Extrapolated, p);
      else
        at(*before, *before, e.at, Position::How::Nearest, p);
    } else if (fromAfter) {
      if (a + 1 < f.size() && f[a + 1]->at > after->at && f[a + 1]->at - after->at <= gap)
        at(*after, *f[a + 1], e.at, Position::How::Extrapolated, p);
      else
        at(*after, *after, e.at, Position::How::Nearest, p);
    }
  }
  void pauseRow(const Event& e, const Pause& q, Placed* p) const {
    if (q.still) {
      const LoggerTime t = std::max(q.before->at, std::min(e.at, q.after->at));
      at(*q.before, *q.after, t, Position::How::Interpolated, p);
      return;
    }
    const Event* n = nullptr;
    for (const Event* f : {q.before, q.after})
      if (f && std::llabs(f->at - e.at) <= rules_.nearest &&
          (!n || std::llabs(f->at - e.at) < std::llabs(n->at - e.at)))
        n = f;
    if (n) at(*n, *n, e.at, Position::How::Nearest, p);
  }

  const std::vector<Event>& events_;
  PositionRules rules_;
  std::vector<int> stretchOf_;
  std::vector<long> pauseOf_;
  std::vector<Pause> pauses_;
  bool walkedOn_ = false;
  LoggerTime walkedOnAt_ = 0;
};

// A survey walked as the logger records it, in time order: lines at 10
// readings a second with a fix a second, the receiver now and then silent,
// pauses with a comment or a station set by hand (some standing still,
// some after a walk), lines begun far from where the last one ended.
std::vector<Event> survey(std::mt19937& random) {
  std::vector<Event> ev;
  std::uniform_int_distribution<int> die(0, 99);
  LoggerTime t = 360000;
  double east = 0, north = 0;
  for (int line = 1; line <= 6; ++line) {
    const int seconds = 20 + die(random) / 2;
    double speed = (line % 2 ? 1.0 : -1.0) * (0.5 + die(random) / 100.0);
    LoggerTime nextFix = t + die(random);
    bool silent = false;
    for (int tick = 0; tick < seconds * 10; ++tick) {
      t += 10;
      if (t >= nextFix) {
        // The receiver drops out now and then, for a few seconds.
        if (die(random) < (silent ? 30 : 2)) silent = !silent;
        if (!silent) ev.push_back({Event::Fix, line, nextFix, east, north});
        nextFix += 100 + die(random) % 3 - 1;
      }
      ev.push_back({Event::Reading, line, t});
      east += speed / 10;
      if (die(random) < 1) {
        // Pause: a comment, a station, or both; then stand or walk on.
        const int kind = die(random) % 3;
        const LoggerTime pause = 100 + die(random) * 10;
        t += pause / 2;
        if (kind != 1) ev.push_back({Event::Comment, line, t});
        if (kind != 0) ev.push_back({Event::Station, line, t + 5});
        if (die(random) < 10) ev.push_back({Event::DeletedComment, line, t + 7});
        t += pause / 2;
        if (die(random) < 50) {
          east += die(random) / 4.0;
          north += die(random) / 10.0;
        } else {
          east += (die(random) - 50) / 50.0;  // standing: the fix wanders a metre
        }
        nextFix = t + die(random);
      }
    }
    t += 300 + die(random) * 20;  // New Line
    north += 10;
    east += die(random) - 50;
  }
  return ev;
}

// The same events as a file holds them: each GPS group written once its
// sentence has ended, after the readings taken meanwhile (up to `delay`
// later than its stamp), never after a pause or a line start.
std::vector<Event> asWritten(const std::vector<Event>& ev, std::mt19937& random, LoggerTime delay) {
  std::vector<Event> out;
  std::vector<Event> held;
  std::vector<LoggerTime> due;
  std::uniform_int_distribution<LoggerTime> late(0, delay);
  auto release = [&](LoggerTime upTo) {
    size_t k = 0;
    while (k < held.size() && due[k] < upTo) {
      out.push_back(held[k]);
      ++k;
    }
    held.erase(held.begin(), held.begin() + static_cast<long>(k));
    due.erase(due.begin(), due.begin() + static_cast<long>(k));
  };
  for (const Event& e : ev) {
    if (e.kind == Event::Fix) {
      held.push_back(e);
      due.push_back(std::max(e.at + late(random), due.empty() ? 0 : due.back()));
      continue;
    }
    if (e.kind == Event::Reading && (held.empty() || held.front().line == e.line)) {
      release(e.at);
    } else {
      release(LLONG_MAX);  // a pause or a new line: what came before is in
    }
    out.push_back(e);
  }
  release(LLONG_MAX);
  return out;
}

TEST(Positions, TheOrderOfGroupsInTheFileChangesNoPosition) {
  std::mt19937 random(29);
  const PositionRules rules;
  long total = 0, pauses = 0;
  long how[4] = {};
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    const std::vector<Event> ordered = survey(random);
    const std::vector<Placed> want = Reference(ordered, rules).rows();
    const std::vector<Placed> inOrder = feed(ordered, rules);
    const std::vector<Placed> late = feed(asWritten(ordered, random, rules.slack - 10), rules);
    ASSERT_EQ(inOrder.size(), want.size());
    ASSERT_EQ(late.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(inOrder[i].record, want[i].record);
      ASSERT_EQ(late[i].record, want[i].record);
      ASSERT_EQ(positionName(inOrder[i].how), positionName(want[i].how));
      ASSERT_EQ(positionName(late[i].how), positionName(want[i].how));
      if (want[i].how == Position::How::None) continue;
      ASSERT_NEAR(inOrder[i].east, want[i].east, 1e-6);
      ASSERT_NEAR(inOrder[i].north, want[i].north, 1e-6);
      ASSERT_EQ(late[i].east, inOrder[i].east);
      ASSERT_EQ(late[i].north, inOrder[i].north);
    }
    for (const Placed& p : want) ++how[static_cast<int>(p.how)];
    total += static_cast<long>(want.size());
    for (const Event& e : ordered) pauses += e.kind == Event::Comment;
  }
  // The surveys are what they are meant to be: mostly interpolated, every
  // rule at work, pauses.
  EXPECT_GT(how[static_cast<int>(Position::How::Interpolated)], total * 8 / 10);
  EXPECT_GT(how[static_cast<int>(Position::How::Extrapolated)], 500);
  EXPECT_GT(how[static_cast<int>(Position::How::Nearest)], 50);
  EXPECT_GT(how[static_cast<int>(Position::How::None)], 500);
  EXPECT_GT(pauses, 20);
}

}  // namespace
