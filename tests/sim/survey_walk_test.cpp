// The simulated survey's operator, driven by the logger's state as the
// logging run changes it: where the line of the setup lies, how it is walked
// station by station, and where each new line starts.
#include "sim/survey_walk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "records/station_count.h"
#include "sim_machine.h"

namespace {

struct Walk {
  SimMachine m;
  std::shared_ptr<sim::SurveyWalk> walk = sim::SurveyWalk::shared();

  // Where the operator is ms from now (the devices ask as soon as the
  // logger has changed something, so each change below is followed by in(0)).
  sim::GroundPoint in(int64_t ms) {
    m.backend().setNow(m.now() + ms);
    return walk->at(m.now());
  }
  // The logger's bookkeeping, as the logging run does it.
  void open(const char* line, int direction, float start, float inc) {
    std::strcpy(dat.datafile, "030509A.R57");
    std::strcpy(survey.surLine, line);
    survey.lineDir = static_cast<int16_t>(direction);
    survey.startStation = start;
    survey.stationInc = inc;
    lineStarted(survey, run);
    in(0);
  }
  void reading() {
    readingRecorded(survey, run);
    in(0);
  }
};

// Stations are 32-bit floats, as the logger keeps them.
#define EXPECT_AT(point, e, n)           \
  do {                                   \
    const sim::GroundPoint p_ = (point); \
    EXPECT_NEAR(p_.east, (e), 1e-5);     \
    EXPECT_NEAR(p_.north, (n), 1e-5);    \
  } while (0)

TEST(SurveyWalk, WithoutADataFileStrollsAlongTheLineOfTheSetup) {
  Walk w;
  EXPECT_AT(w.in(0), 0.0, 0.0);
  EXPECT_AT(w.in(5000), 5.0, 0.0);  // east at 1 m/s
  std::strcpy(survey.surLine, "3");
  EXPECT_AT(w.in(0), 5.0, 3.0);  // stepped over to line 3
  EXPECT_AT(w.in(1000), 6.0, 3.0);
  survey.lineDir = 1;  // south: line 3 lies 3 m east
  EXPECT_AT(w.in(0), 3.0, 3.0);
  EXPECT_AT(w.in(2000), 3.0, 1.0);
  EXPECT_TRUE(w.in(0).eastWest == false);
}

// Auto mode at 5 readings a second: the operator stands at the start
// station until the first reading, then walks a station a reading; the
// past is where it was walked.
TEST(SurveyWalk, AutoWalksAStationAReadingFromTheStartStation) {
  Walk w;
  w.open("0", 3, 10.0f, 1.0f);
  EXPECT_AT(w.in(10), 10.0, 0.0);    // at the start station at once
  EXPECT_AT(w.in(3000), 10.0, 0.0);  // Stand-by: waiting there
  const int64_t t0 = w.m.now();
  w.reading();                      // station 10
  EXPECT_AT(w.in(100), 10.5, 0.0);  // halfway to 11
  EXPECT_AT(w.in(100), 11.0, 0.0);
  EXPECT_AT(w.in(500), 11.0, 0.0);  // no reading: waiting at 11
  w.reading();                      // station 11
  EXPECT_AT(w.in(200), 12.0, 0.0);
  EXPECT_AT(w.walk->at(t0 - 1000), 10.0, 0.0);
  EXPECT_AT(w.walk->at(t0 + 100), 10.5, 0.0);
}

// New Line as the menu proposes it: nothing moves while the menu is open;
// Alternate starts at the last station, reversed, the line increment to the
// side; One Way back at the start station.
TEST(SurveyWalk, EachLineStartsWhereTheSetupSays) {
  Walk w;
  w.open("0", 3, 0.0f, 1.0f);
  for (int i = 0; i < 30; ++i) {
    w.reading();
    w.in(200);
  }
  EXPECT_AT(w.in(500), 30.0, 0.0);  // at the next station, station 29 taken
  // The New Line menu is open: its line name is the next, its direction not yet.
  std::strcpy(survey.surLine, "5");
  EXPECT_AT(w.in(2000), 30.0, 0.0);
  // Accepted, Alternate: west from the last station, counting down.
  survey.lineDir = 0;
  survey.startStation = survey.currStation;
  survey.stationInc = -1.0f;
  lineStarted(survey, run);
  EXPECT_AT(w.in(0), 29.0, 5.0);
  w.reading();  // station 29
  w.in(200);
  w.reading();  // station 28
  EXPECT_AT(w.in(200), 27.0, 5.0);
  EXPECT_TRUE(w.in(0).eastWest);

  // One Way: east again from station 0, on line 10.
  std::strcpy(survey.surLine, "10");
  survey.lineDir = 3;
  survey.startStation = 0.0f;
  survey.stationInc = 1.0f;
  lineStarted(survey, run);
  EXPECT_AT(w.in(0), 0.0, 10.0);

  // Lines walked north lie east of the origin by their names.
  std::strcpy(survey.surLine, "20");
  survey.lineDir = 2;
  survey.startStation = 4.0f;
  lineStarted(survey, run);
  EXPECT_AT(w.in(0), 20.0, 4.0);
  EXPECT_FALSE(w.in(0).eastWest);

  // A station set by hand: the operator goes there.
  stationSetByHand(survey, run, 12.5f);
  EXPECT_AT(w.in(0), 20.0, 12.5);
}

// Wheel and Manual mode: from station to station at 1 m/s (one wheel
// increment a tick; one station increment a trigger).
TEST(SurveyWalk, WheelAndManualWalkAtWalkingPace) {
  Walk w;
  survey.instrumentModeSav = 2;  // Manual
  w.open("0", 3, 0.0f, 2.0f);
  w.reading();  // station 0
  EXPECT_AT(w.in(1000), 1.0, 0.0);
  EXPECT_AT(w.in(1000), 2.0, 0.0);
  EXPECT_AT(w.in(3000), 2.0, 0.0);  // standing at station 2 for the next trigger
  survey.instrumentModeSav = 1;     // Wheel, 0.2 m a tick
  w.open("0", 3, 0.0f, 0.2f);
  w.reading();
  EXPECT_AT(w.in(100), 0.1, 0.0);
  EXPECT_AT(w.in(100), 0.2, 0.0);
}

}  // namespace
