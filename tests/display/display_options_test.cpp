// The dialogs over the plot in Stand-by: new scale, comment, new station,
// the review of the last readings, memory, battery, a full disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/build.h"
#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "edition_under_test.h"
#include "graphic_rig.h"
#include "platform/machine/bios.h"
#include "platform/machine/files.h"
#include "settings/inifile.h"

namespace {

int colshift() {
  constexpr ComputerTable<int> kMenuColumn({{ComputerId::Allegro, 8}, {ComputerId::Pro4000, 0}});
  return onThisComputer(kMenuColumn);
}

// A dialog line read back from the screen, without its first and last
// characters, whose cells the frame crosses.
std::string dialogLine(const GraphicRig& rig, int row) {
  return rig.m.row(row).substr(static_cast<size_t>(colshift() + 3), 18);
}

// Lines of the settings file, without their CR LF.
std::vector<std::string> iniLines(const GraphicRig& rig) {
  std::vector<std::string> out;
  std::string text = rig.m.readFile(iniFileName()), line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return out;
}

TEST(DisplayOptions, NewScaleIsTypedValidatedStoredAndDrawn) {
  const bool thickness = thisModel().id == ModelId::FLO42;
  struct ScaleCase {
    std::string min, max;
    bool cancel;
    float rmin, rmax;
  };
  const ScaleCase cases[] = {
      {"0", "5", false, 0, thickness ? 5.0f : 10.0f},
      {"0", "1", false, 0, thickness ? 2.0f : 10.0f},
      {"-1500", "12345", false, -2000, 13000},
      {"98500", "99500", false, 98000, 99000},
      {"-12000", "-11000", false, -9000, -8000},
      {"-50", "80", true, -9000, -8000},        // cancelled at the maximum: as it was
      {"12345678", "20", false, 98000, 99000},  // the eighth character ends the field
  };
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  for (const ScaleCase& c : cases) {
    rig.m.press(Key::F4);
    ASSERT_TRUE(rig.m.waitForText("New Scale"));
    EXPECT_EQ(dialogLine(rig, 7), "  Minimum:_       ");
    EXPECT_EQ(dialogLine(rig, 9), "<F1>OK  <F2>Cancel");
    rig.m.type(c.min);
    if (c.min.size() < 8) rig.m.press(Key::Enter);
    rig.m.type(c.max);
    rig.m.press(c.cancel ? Key::F2 : Key::F1);
    rig.m.advance(200);
    EXPECT_FALSE(rig.m.showsText("New Scale"));
    EXPECT_FLOAT_EQ(cfg.rmin, c.rmin) << c.min << " " << c.max;
    EXPECT_FLOAT_EQ(cfg.rmax, c.rmax) << c.min << " " << c.max;
  }
  // Stored in the settings file: its last eight lines are the range and the GPS port.
  auto lines = iniLines(rig);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[lines.size() - 8], "98000.000000");
  EXPECT_EQ(lines[lines.size() - 7], "99000.000000");
  // Esc at the minimum leaves it too; Backspace takes back a character.
  rig.m.press(Key::F4);
  rig.m.press(Key::Esc);
  EXPECT_FLOAT_EQ(cfg.rmin, 98000);
  rig.m.press(Key::F4);
  const unsigned long bells = rig.m.bells();
  rig.m.press(Key::Backspace);  // nothing to take back: a beep
  EXPECT_EQ(rig.m.bells(), bells + 1);
  rig.m.type("12");
  rig.m.press(Key::Backspace);
  rig.m.type("3x");  // a letter is ignored
  rig.m.press(Key::Enter);
  rig.m.type("50");
  rig.m.press(Key::Enter);
  rig.m.advance(200);
  EXPECT_FLOAT_EQ(cfg.rmin, 13);
  EXPECT_FLOAT_EQ(cfg.rmax, 50);
  rig.exitStandBy();
}

TEST(DisplayOptions, CommentAndStationGoIntoTheFile) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  rig.m.press(Key::F3);
  ASSERT_TRUE(rig.m.waitForText("Enter Comment"));
  rig.m.type("ABCDEFGHX");
  rig.m.press(Key::Backspace);
  EXPECT_TRUE(rig.m.showsText(">ABCDEFGH   <")) << rig.m.dump();
  rig.m.press(Key::Enter);
  rig.m.advance(200);
  rig.m.press(Key::F3);
  rig.m.type("0123456789A");  // the eleventh character ends the comment
  rig.m.advance(200);
  EXPECT_FALSE(rig.m.showsText("Enter Comment"));
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("New Station"));
  rig.m.press(Key::Esc);
  rig.m.press(Key::F2);
  rig.m.type("12.5");
  rig.m.press(Key::F1);
  rig.m.advance(200);
  EXPECT_FLOAT_EQ(survey.currStation, 12.5f);
  EXPECT_EQ(run.startStationTag, 0);
  EXPECT_NE(rig.m.row(2).find("St:    12.50"), std::string::npos) << rig.m.dump();
  auto recs = rig.records(rig.dataName);
  ASSERT_EQ(recs.size(), 9u);  // header, line, two comments, one station
  EXPECT_EQ(recs[6].substr(0, 13), "CABCDEFGH    ");
  EXPECT_EQ(recs[7].substr(0, 13), "C0123456789A ");
  EXPECT_EQ(recs[8].substr(0, 13), "S      12.50 ");
  for (size_t i = 6; i < 9; ++i) EXPECT_EQ(recs[i][21], '\n');
  // The next reading keeps the station set by hand.
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 2));
  rig.pause();
  EXPECT_FLOAT_EQ(survey.currStation, 12.5f + (rig.readingsIn(rig.dataName) - 1) * 1.0f);
  rig.exitStandBy();
}

TEST(DisplayOptions, ReviewDeletesBackToTheLineStart) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 3));
  rig.pause();
  const size_t taken = rig.readingsIn(rig.dataName);
  ASSERT_GE(taken, 3u);
  const float last = survey.currStation;

  rig.m.press(Key::Del);
  ASSERT_TRUE(rig.m.waitForText("(D)elete"));
  char stn[32];
  std::snprintf(stn, sizeof stn, "Stn:%9.2f", last);
  EXPECT_EQ(dialogLine(rig, 6).substr(0, 13), stn) << rig.m.dump();
  EXPECT_EQ(dialogLine(rig, 11), "(D)elete   (E)xit ");
  for (size_t i = 0; i < taken; ++i) rig.m.press('d');
  ASSERT_TRUE(rig.m.waitForText("No More Readings"));
  rig.m.press(' ');
  rig.m.advance(300);
  EXPECT_TRUE(rig.standBy());
  EXPECT_FLOAT_EQ(survey.currStation, survey.startStation);
  EXPECT_EQ(run.startStationTag, 0);
  EXPECT_EQ(run.ireading, 0);
  EXPECT_EQ(rig.readingsIn(rig.dataName), 0u);
  size_t deleted = 0;
  for (auto& r : rig.records(rig.dataName)) deleted += r[0] == 'X';
  EXPECT_EQ(deleted, taken);
  // The line is drawn again from the file: nothing is left of its curves.
  const PlotFrame f = plotFrame();
  for (int x = 0; x <= f.pen; x += 2) EXPECT_TRUE(rig.curveRows(x).empty()) << x;
  // The next reading is taken at the line's first station again.
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 1));
  rig.pause();
  EXPECT_FLOAT_EQ(survey.currStation, survey.startStation + (rig.readingsIn(rig.dataName) - 1));
  rig.exitStandBy();
}

TEST(DisplayOptions, ReviewKeepsWhatIsNotDeleted) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 3));
  rig.pause();
  rig.m.press(Key::F3);
  rig.m.type("NOTE");
  rig.m.press(Key::Enter);
  const size_t taken = rig.readingsIn(rig.dataName);
  const float last = survey.currStation;
  const std::string before = rig.m.readFile(rig.dataName);
  // E at once: the comment is offered first, and kept with all the rest.
  rig.m.press(Key::Del);
  ASSERT_TRUE(rig.m.waitForText("Comment:"));
  EXPECT_NE(rig.m.row(8).find("NOTE"), std::string::npos);
  rig.m.press('e');
  rig.m.advance(300);
  EXPECT_EQ(rig.m.readFile(rig.dataName), before);
  EXPECT_FLOAT_EQ(survey.currStation, last);
  // Delete the comment and the last reading, keep the one before it.
  rig.m.press(Key::Del);
  rig.m.press('d');
  ASSERT_TRUE(rig.m.waitForText("(D)elete"));
  rig.m.press('d');
  rig.m.press('e');
  rig.m.advance(300);
  EXPECT_EQ(rig.readingsIn(rig.dataName), taken - 1);
  EXPECT_FLOAT_EQ(survey.currStation, last - 1);
  EXPECT_EQ(run.ireading, 0);
  rig.exitStandBy();
}

TEST(DisplayOptions, MemoryBatteryAndAFullDisk) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  pc::setDiskBudget(1234567 + 9900);
  pc::fieldPc().batteryOverride = 153;
  rig.m.press('m');
  ASSERT_TRUE(rig.m.waitForText("Available Memory"));
  EXPECT_EQ(dialogLine(rig, 7).substr(0, 14), "       1234 Kb");
  EXPECT_EQ(dialogLine(rig, 8).substr(0, 16), "      56116 Rdgs");
  rig.m.advance(3500);
  EXPECT_FALSE(rig.m.showsText("Available Memory"));
  rig.m.press('b');
  ASSERT_TRUE(rig.m.waitForText("Computer Battery"));
  EXPECT_EQ(dialogLine(rig, 7).substr(6, 7), " 6.00 V");
  rig.m.press(' ');
  rig.m.advance(200);
  EXPECT_FALSE(rig.m.showsText("Computer Battery"));

  pc::setDiskBudget(2 * 9900 + 3 * 22);
  rig.startRecording();
  ASSERT_TRUE(rig.m.waitForText("OUT OF DISK SPACE", 10000));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_FALSE(rig.m.graphicsOn());
  EXPECT_STREQ(dat.datafile, "NONE");
  EXPECT_EQ(rig.m.readFile(rig.dataName).size() % 22, 0u);
  pc::setDiskBudget(-1);
}

}  // namespace
