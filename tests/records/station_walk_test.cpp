// Station numbers worked out going forward through a data file, against the
// numbers the logger itself gave the readings.
#include "records/station_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/survey_setup.h"
#include "records/record_reader.h"
#include "scenario/logging_rig.h"

namespace {

// Walks a script of records: "L<start>,<inc>", "S<station>", "T", "2".."6",
// "X" (a deleted reading), "C" (a comment), "G" (a GPS group); returns the
// station of every reading, deleted or not, in order.
std::vector<double> walk(const std::string& script) {
  StationWalk w;
  std::vector<double> out;
  std::istringstream in(script);
  std::string tok;
  while (in >> tok) {
    switch (tok[0]) {
      case 'L': {
        double start = 0, inc = 0;
        std::sscanf(tok.c_str() + 1, "%lf,%lf", &start, &inc);
        w.startLine(start, inc);
        break;
      }
      case 'S':
        w.setStation(std::stod(tok.substr(1)));
        break;
      case 'X':
        out.push_back(w.deletedReading());
        break;
      case 'C':
      case 'G':
        break;
      default:
        out.push_back(w.reading(placeInStation(tok[0])));
    }
  }
  return out;
}

TEST(StationWalk, NumbersReadingsAsTheLoggerDid) {
  struct Case {
    const char* script;
    std::vector<double> want;
  } cases[] = {
      {"L10,1 T T G T", {10, 11, 12}},
      // A comment does not hold the next reading back.
      {"L10,1 T C T", {10, 11}},
      {"L10,1 T T S50 T T", {10, 11, 50, 51}},
      // Of two station records in a row the later one counts.
      {"L10,1 T S50 G S60 T", {10, 60}},
      // Several readings a station share its number.
      {"L10,1 T 2 T 2 C T 2", {10, 10, 11, 11, 12, 12}},
      {"L0,2 T 2 3 4 T 2 3 4", {0, 0, 0, 0, 2, 2, 2, 2}},
      // A station set half-way through a station starts afresh.
      {"L10,1 T S20 T 2", {10, 20, 20}},
      {"L10,1 T T L100,-0.5 T T", {10, 11, 100, 99.5}},
      {"L0,0.125 T T T T", {0, 0.125, 0.25, 0.375}},
      // Deleted readings: the numbers they had; the next live reading takes
      // the first of them again.
      {"L10,1 T X T", {10, 11, 11}},
      {"L10,1 T T X G X T", {10, 11, 12, 13, 12}},
      {"L10,1 X X T T", {10, 11, 10, 11}},
      {"L10,1 T X T X T", {10, 11, 11, 12, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.script), c.want) << c.script;
}

TEST(StationWalk, ACommentAndANewStationTakeTheCurrentNumber) {
  StationWalk w;
  EXPECT_FALSE(w.known());
  w.startLine(5, -1);
  EXPECT_TRUE(w.known());
  EXPECT_EQ(w.current(), 5);
  w.reading(1);
  w.reading(1);
  EXPECT_EQ(w.current(), 4);
  EXPECT_EQ(w.place(), 1);
  w.setStation(40);
  EXPECT_EQ(w.current(), 40);
  EXPECT_EQ(w.place(), 0);
}

// The walk over the logger's own file, at every pause: the station of the
// last reading is the station the logger stands at, and deleted readings get
// the numbers the delete dialog showed for them.
struct Walked {
  double last = -1e9;
  std::vector<double> deleted;
};
Walked walkFile(const std::string& bytes) {
  BufferSource source(bytes.data(), bytes.size());
  RecordReader reader(source);
  StationWalk w;
  Walked out;
  Item item;
  while (reader.next(item)) {
    if (item.kind == ItemKind::Line) w.startLine(item.line.startStation, item.line.stationInc);
    if (item.kind == ItemKind::Station) w.setStation(item.station.station);
    if (item.kind == ItemKind::Reading) out.last = w.reading(item.reading.place);
    if (item.kind == ItemKind::Deleted) out.deleted.push_back(w.deletedReading());
  }
  return out;
}

TEST(StationWalk, AgreesWithTheLoggerOverCommentsAndDeletions) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 3));
  EXPECT_DOUBLE_EQ(walkFile(rig.m.readFile(name)).last, survey.currStation);

  rig.m.press(Key::F3);
  ASSERT_TRUE(rig.m.waitForText("Enter comment"));
  rig.m.type("PIPE");
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  ASSERT_TRUE(rig.recordReadings(name, rig.readingsIn(name) + 2));
  EXPECT_DOUBLE_EQ(walkFile(rig.m.readFile(name)).last, survey.currStation);

  std::vector<double> shown;
  rig.m.press(Key::Del);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(rig.m.waitForText("(D)elete"));
    shown.insert(shown.begin(), std::stod(rig.m.frameText(9, 12, 9)));
    rig.m.press('D');
  }
  ASSERT_TRUE(rig.m.waitForText("(D)elete"));
  rig.m.press('E');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  ASSERT_TRUE(rig.recordReadings(name, rig.readingsIn(name) + 2));
  const Walked after = walkFile(rig.m.readFile(name));
  EXPECT_EQ(after.deleted, shown);
  EXPECT_DOUBLE_EQ(after.last, survey.currStation);
  rig.exitStandBy();
}

}  // namespace
