// New Line and New Station from Stand-by: the menus, the records they
// write and the stations of the readings after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "logging_rig.h"
#include "settings/setup_steps.h"
#include "settings/survey_file.h"

namespace {

// Setup 0 in Auto mode with the model's own component and dipole.
void writeSetupZero(SimMachine& m, const std::string& line, const std::string& lineInc,
                    const std::string& sequence, const std::string& direction,
                    const std::string& start) {
  const SurveySetup d = setupDefaults(0);
  m.writeFile(surveyFileName(0),
              dosText({"0", std::to_string(d.component), std::to_string(d.dipole), "0.200000",
                       "0.200000", "1", line, lineInc, sequence, direction, start, "1.000000"}));
}

// The records of the file from index `from` on.
std::vector<std::string> recordsFrom(LoggingRig& rig, const std::string& name, size_t from) {
  auto recs = rig.records(name);
  return std::vector<std::string>(recs.begin() + static_cast<long>(std::min(from, recs.size())),
                                  recs.end());
}

std::string lineRecords(const std::vector<std::string>& recs, size_t at) {
  std::string s;
  for (size_t i = at; i < at + 4 && i < recs.size(); ++i) s += recs[i].substr(0, 21) + "|";
  return s;
}

TEST(NewLine, AlternateWalksTheNextLineBack) {
  LoggingRig rig;
  rig.meterSendsPlain();
  writeSetupZero(rig.m, "7", "1.000000", "0", "0", "42.500000");  // West, from 42.5
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 1));
  const size_t firstLine = rig.readingsIn(name);
  const float reached = survey.currStation;
  EXPECT_FLOAT_EQ(reached, 42.5f + (firstLine - 1));
  const size_t before = rig.records(name).size();

  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  EXPECT_EQ(rig.m.frameText(3, 3, 12), "Last Line: 7");
  char last[32];
  std::snprintf(last, sizeof last, "Last Stn : %.2f", reached);
  EXPECT_EQ(rig.m.frameText(4, 3, 16), last);
  EXPECT_EQ(rig.m.frameText(7, 3, 12), "Surv Line: 8");
  EXPECT_EQ(rig.m.frameText(10, 14, 4), "East");
  EXPECT_EQ(rig.m.frameText(11, 14, 5), std::string(last + 11, 5));
  EXPECT_EQ(rig.m.frameText(12, 14, 8), "Negative");
  EXPECT_FALSE(rig.m.showsText("Mode:"));  // rows 0 to 3 are not part of this menu
  rig.m.press(Key::F1);                    // in the editor, which opened on the line name
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_TRUE(rig.m.showsText("Line: 8"));

  auto recs = recordsFrom(rig, name, before);
  ASSERT_EQ(recs.size(), 4u);
  char start[32];
  std::snprintf(start, sizeof start, "B%11.2f         ", reached);
  EXPECT_EQ(lineRecords(recs, 0), std::string("L8                   |") + start +
                                      "|AE           -1.000  |" + recs[3].substr(0, 21) + "|");
  EXPECT_EQ(recs[3][0], 'Z');
  // The new line starts at the last station and counts down.
  ASSERT_TRUE(rig.recordReadings(name, firstLine + 3));
  EXPECT_FLOAT_EQ(survey.currStation, reached - (rig.readingsIn(name) - firstLine - 1));
  rig.exitStandBy();
  EXPECT_EQ(rig.m.readFile(surveyFileName(0)).substr(0, 3), "0\r\n");
}

TEST(NewLine, OneWayStartsTheNextLineWhereThisOneStarted) {
  LoggingRig rig;
  rig.meterSendsPlain();
  writeSetupZero(rig.m, "7", "2.500000", "1", "0", "10.000000");
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 3));
  const float reached = survey.currStation;
  EXPECT_GT(reached, 11.5f);
  const size_t before = rig.records(name).size();
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  EXPECT_EQ(rig.m.frameText(7, 14, 4), "9.5 ");
  EXPECT_EQ(rig.m.frameText(10, 14, 5), "West ");
  EXPECT_EQ(rig.m.frameText(11, 14, 6), "10.00 ");
  EXPECT_EQ(rig.m.frameText(12, 14, 8), "Positive");
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  auto recs = recordsFrom(rig, name, before);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].substr(0, 9), "L9.5     ");
  EXPECT_EQ(recs[1].substr(0, 12), "B      10.00");
  EXPECT_EQ(recs[2].substr(0, 21), "AW            1.000  ");
  EXPECT_FLOAT_EQ(survey.currStation, 10.0f);
  rig.exitStandBy();
}

TEST(NewLine, CancelledMenuKeepsTheLineGoingAndWritesNothing) {
  LoggingRig rig;
  rig.meterSendsPlain();
  writeSetupZero(rig.m, "7", "1.000000", "0", "3", "0.000000");
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 2));
  const float station = survey.currStation;
  const size_t before = rig.records(name).size();
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  rig.m.press(Key::Down);  // to Line Incr, accepting the name as it stands
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_STREQ(survey.surLine, "7       ");
  EXPECT_TRUE(rig.m.showsText("Line: 7"));
  EXPECT_EQ(rig.records(name).size(), before);
  EXPECT_EQ(survey.currStation, station);
  // The next reading goes on counting from the station reached.
  ASSERT_TRUE(rig.recordReadings(name, rig.readingsIn(name) + 1));
  EXPECT_GT(survey.currStation, station);
  rig.exitStandBy();
}

TEST(NewStation, EditorAcceptsOnUpAndDownAndTheStationIsRecorded) {
  LoggingRig rig;
  rig.meterSendsPlain();
  writeSetupZero(rig.m, "7", "1.000000", "0", "3", "42.500000");
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 3));
  const size_t readingsBefore = rig.readingsIn(name);
  const size_t before = rig.records(name).size();
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("New Station Menu"));
  EXPECT_EQ(rig.m.frameText(3, 3, 16), "Start Stn: 42.50");
  EXPECT_EQ(rig.m.frameText(4, 3, 10), "Curr. Stn:");
  rig.m.type("17.5");
  rig.m.press(Key::Up);  // accepted; the highlight stays on the one row
  EXPECT_EQ(rig.m.frameText(11, 14, 5), "17.50");
  rig.m.press(Key::Down);
  rig.m.press(Key::Esc);  // back to the text the editor opened with: the one accepted
  EXPECT_EQ(rig.m.frameText(11, 14, 5), "17.50");
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  auto recs = recordsFrom(rig, name, before);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].substr(0, 13), "S      17.50 ");
  EXPECT_TRUE(rig.m.showsText("17.50"));
  // The first reading after it is taken at the new station.
  ASSERT_TRUE(rig.recordReadings(name, rig.readingsIn(name) + 1));
  EXPECT_FLOAT_EQ(survey.currStation, 17.5f + (rig.readingsIn(name) - readingsBefore - 1));

  // Cancelled, it writes nothing.
  const size_t now = rig.records(name).size();
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("New Station Menu"));
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_EQ(rig.records(name).size(), now);
  rig.exitStandBy();
}

}  // namespace
