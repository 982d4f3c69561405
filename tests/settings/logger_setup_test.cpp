// The Logger Setup menu as an operator uses it, for every model.
#include "settings/logger_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/build.h"
#include "core/logger_settings.h"
#include "platform/machine/clock.h"
#include "settings/inifile.h"
#include "setup_steps.h"

namespace {

// The channel rows of the model, as the menu labels them.
std::vector<std::string> channelLabels() {
  // The order here is the order of the menu rows from row 7 down, and the tests take the number of
  // channel rows from the size of this list. A model gives two, three or four labels, each ten
  // characters wide, so the value behind it starts in the same column.
  if (thisModel().separations) return {"  Sep 10m:", "  Sep 20m:", "  Sep 40m:"};
  if (thisModel().id == ModelId::VX95) return {"  Quad   :", "  Inphase:"};
  if (thisModel().id == ModelId::FLO42) return {"  Thick  :", "  Inphase:"};
  return {"  Cond V :", "  Cond H :", "  Inph V :", "  Inph H :"};
}

// Frame row of menu row r.
int frameRowOf(int r) {
  // The date, menu row 0, stands on frame row 2, so Display, row 6, is on frame row 8. The channel
  // rows from menu row 7 on fill frame rows 9 to 12 at most.
  return 2 + r;
}

// Samples a single cell, at column 14 where a row's value begins, so it tells whether the value is
// marked and says nothing about the label.
bool highlighted(SimMachine& m, int r) {
  return m.frameAttr(frameRowOf(r), 14) == 0x70;
}

// Hidden rows must leave the cursor's path as well as the screen, so the test wraps past the date
// in both states and checks which row is last. It also compares the file written by F1 in each
// state.
TEST(LoggerSetup, DisplayRowShowsAndHidesTheChannelRows) {
  SimMachine m;
  openLoggerSetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(6), 3, 19), "Display  : Text    ");
  for (int fr = 9; fr <= 12; ++fr) EXPECT_EQ(m.frameText(fr, 2, 22), std::string(22, ' '));
  m.press(Key::Up);  // from the date to the Display row: seven rows
  EXPECT_TRUE(highlighted(m, 6));
  m.press(Key::Right);
  EXPECT_EQ(m.frameText(frameRowOf(6), 14, 7), "Graphic");
  const auto labels = channelLabels();
  const std::string on =
      thisModel().separations ? " Ver&Hor" : " Yes    ";  // every flag is 1 at first
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(m.frameText(frameRowOf(7 + static_cast<int>(i)), 3, 18), labels[i] + on);
  // Six steps lead from Display back to the date, and the seventh wraps to the new last row. With
  // three channel rows that is row 9, with two it is row 8.
  m.press(Key::Up, 6);
  m.press(Key::Up);  // from the date to the last channel row now
  EXPECT_TRUE(highlighted(m, 6 + static_cast<int>(labels.size())));
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  // Five general values, then the channel flags, the range and six GPS values: 17 lines, or 19
  // with separations. The two extra flags must go in before the range, so they are added in
  // between.
  std::vector<std::string> file = {"0", "0", "0", "0", "1", "1", "1", "1", "1"};
  if (thisModel().separations) file.insert(file.end(), {"1", "1"});
  file.insert(file.end(), {"0.000000", "100.000000", "0", "0", "3", "1", "0", "0"});
  EXPECT_EQ(m.readFile(iniFileName()), dosText(file));
  EXPECT_EQ(cfg.displayType, 1);

  // Back to Text: the rows go, their values stay for the next Graphic.
  m.press(Key::Down, 2);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText("Logger Setup Menu"));
  m.press(Key::Down, 7);  // the first channel row
  m.press(Key::Right);
  // Both kinds of row stood on their last option, so one step right wraps to the first. On a model
  // with separations this clears the vertical and the horizontal flag of the 10 m coil together.
  EXPECT_EQ(m.frameText(frameRowOf(7), 14, 4), thisModel().separations ? "None" : "No  ");
  m.press(Key::Up);
  m.press(Key::Left);
  for (int fr = 9; fr <= 12; ++fr) EXPECT_EQ(m.frameText(fr, 2, 22), std::string(22, ' '));
  m.press(Key::Down);  // wraps to the date: the channel rows are out of reach
  EXPECT_TRUE(highlighted(m, 0));
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(cfg.displayType, 0);
  // The first channel row was switched off while the rows were visible, and that stays in memory
  // though the text file below has no line for it. The neighbouring flag chbl belongs to the
  // second row and is untouched.
  EXPECT_EQ(cfg.chte, 0);
  EXPECT_EQ(cfg.chbl, 1);
  EXPECT_EQ(m.readFile(iniFileName()),
            dosText({"0", "0", "0", "0", "0", "0", "0", "3", "1", "0", "0"}));
}

// Options form a ring in both directions. Units and pause key are both changed on screen, then F2
// must leave the file's bytes and the values loaded from it, 0 and 2, as they were.
TEST(LoggerSetup, OptionsWrapAndCancelStoresNothing) {
  SimMachine m;
  m.writeFile(iniFileName(), dosText({"0", "1", "0", "2", "0", "0", "0", "3", "1", "0", "0"}));
  openLoggerSetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(5), 14, 7), "Ctrl+F5");
  m.press(Key::Down, 2);
  m.press(Key::Left);  // meters wraps to feet
  EXPECT_EQ(m.frameText(frameRowOf(2), 14, 10), "feet      ");
  m.press(Key::Down, 3);
  m.press(Key::Right);  // Ctrl+F5 wraps to Any key
  EXPECT_EQ(m.frameText(frameRowOf(5), 14, 10), "Any key   ");
  EXPECT_TRUE(highlighted(m, 5));
  const std::string before = m.readFile(iniFileName());
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(m.readFile(iniFileName()), before);
  EXPECT_EQ(cfg.unitType, 0);
  EXPECT_EQ(cfg.pauseKey, 2);
}

// The date and time editors act on the machine clock, not on the settings, so accepting a time
// with F1 takes effect before the menu itself is accepted or cancelled.
TEST(LoggerSetup, RunningClockAndTheTimeEditor) {
  SimMachine m;
  openLoggerSetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(0), 14, 10), "03-05-2026");
  EXPECT_EQ(m.frameText(frameRowOf(1), 14, 8), "09:40:00");
  m.advance(2000);
  EXPECT_EQ(m.frameText(frameRowOf(1), 14, 8), "09:40:02");

  // Up leaves the editor without a change; the clock runs on.
  m.press(Key::Down);
  m.press(Key::Right);
  EXPECT_EQ(m.frameText(10, 2, 22), "    Format hh:mm:ss   ");
  EXPECT_EQ(m.frameText(11, 2, 22), "     24 hour clock    ");
  EXPECT_EQ(m.frameText(12, 2, 22), " Press <F1> to accept ");
  m.type("1111");
  m.press(Key::Up);
  EXPECT_EQ(m.frameText(10, 2, 22), std::string(22, ' '));
  // Only the hour and minute are compared, which is enough to show that the typed 11:11 was
  // dropped and leaves the seconds free to run.
  m.advance(1000);
  EXPECT_EQ(m.frameText(frameRowOf(1), 14, 6), "09:40:");

  // F1 sets the clock at once, and Cancel keeps that change only.
  m.press(Key::Right);
  m.type("1230");
  m.press(Key::F1);
  m.advance(1000);
  EXPECT_EQ(m.frameText(frameRowOf(1), 14, 5), "12:30");
  m.press(Key::Down);
  m.press(Key::Right);  // units: feet, not to be kept
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  pc::time t{};
  pc::gettime(&t);
  EXPECT_EQ(t.ti_hour, 12);
  EXPECT_EQ(t.ti_min, 30);
  EXPECT_EQ(cfg.unitType, 0);
  EXPECT_FALSE(m.fileExists(iniFileName()));
}

// The editor's help text covers frame rows 10 to 12, where the second and later channel rows are
// drawn. They are saved as text before the editor opens and must come back the same after it
// closes.
TEST(LoggerSetup, DateEditorHelpLeavesTheChannelRowsDrawn) {
  SimMachine m;
  std::vector<std::string> file = {"0", "0", "0", "0", "1", "1", "0", "1", "0"};
  if (thisModel().separations) file.insert(file.end(), {"1", "0"});
  file.insert(file.end(), {"0.000000", "100.000000", "0", "0", "3", "1", "0", "0"});
  m.writeFile(iniFileName(), dosText(file));
  openLoggerSetup(m);
  const std::string rows = m.frameText(10, 2, 22) + m.frameText(11, 2, 22) + m.frameText(12, 2, 22);
  m.press(Key::Right);
  EXPECT_EQ(m.frameText(10, 2, 22), "   Format mm-dd-yyyy  ");
  EXPECT_EQ(m.frameText(12, 2, 22), "  to accept new date  ");
  m.type("12312027");
  m.press(Key::F1);
  EXPECT_EQ(m.frameText(10, 2, 22) + m.frameText(11, 2, 22) + m.frameText(12, 2, 22), rows);
  m.advance(500);
  EXPECT_EQ(m.frameText(frameRowOf(0), 14, 10), "12-31-2027");
  pc::date d{};
  pc::getdate(&d);
  EXPECT_EQ(d.da_year, 2027);
  EXPECT_EQ(d.da_mon, 12);
  EXPECT_EQ(d.da_day, 31);
}

// The file holds the three vertical flags first and then the three horizontal ones, not pairs.
// Here 0 1 0 and 1 0 0 give Hor, Ver and None; after the edits 1 1 1 and 1 0 1 are written.
TEST(LoggerSetup, Vx46SeparationSetsItsPairOfFlags) {
  if (!thisModel().separations) GTEST_SKIP() << "only the VX46 has coil separations";
  SimMachine m;
  // 10 m: horizontal only; 20 m: vertical only; 40 m: neither.
  m.writeFile(iniFileName(), dosText({"0", "0", "0", "0", "1", "0", "1", "0", "1", "0", "0",
                                      "0.000000", "100.000000", "0", "0", "3", "1", "0", "0"}));
  openLoggerSetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(7), 14, 4), "Hor ");
  EXPECT_EQ(m.frameText(frameRowOf(8), 14, 4), "Ver ");
  EXPECT_EQ(m.frameText(frameRowOf(9), 14, 4), "None");
  m.press(Key::Down, 7);
  m.press(Key::Right);
  EXPECT_EQ(m.frameText(frameRowOf(7), 14, 10), "Ver&Hor   ");
  m.press(Key::Down, 2);
  m.press(Key::Left);  // None wraps to Ver&Hor
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(m.readFile(iniFileName()),
            dosText({"0", "0", "0", "0", "1", "1", "1", "1", "1", "0", "1", "0.000000",
                     "100.000000", "0", "0", "3", "1", "0", "0"}));
}

// The option number works as two bits: 1 is vertical, 2 is horizontal, 3 is both. The starting 7
// is no flag value, so it shows that each output was really set, and that options 4 and -1 leave
// both alone.
TEST(Vx46corysuj, OptionToFlagPair) {
  const int16_t expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int option = 0; option < 4; ++option) {
    int16_t v = 7, h = 7;
    separationDipoles(option, &v, &h);
    EXPECT_EQ(v, expected[option][0]);
    EXPECT_EQ(h, expected[option][1]);
  }
  int16_t v = 7, h = 7;
  separationDipoles(4, &v, &h);
  separationDipoles(-1, &v, &h);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(h, 7);
}

}  // namespace
