// The GPS port setup menu: its keys, and what it saves on F1, F2 and F3.
#include <gtest/gtest.h>

#include <string>

#include "core/logger_settings.h"
#include "gps/gps_screens.h"
#include "settings/inifile.h"
#include "settings/setup_steps.h"

namespace {

// Frame row of setting e.
int frameRowOf(int e) {
  return 5 + e;
}

std::string valueOf(SimMachine& m, int e) {
  return m.frameText(frameRowOf(e), 14, 10);
}

TEST(GpsPortSetup, ArrowsWrapAndF1Saves) {
  SimMachine m;
  openGpsSetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(0), 3, 19), "GPS Input: Disabled");
  EXPECT_EQ(m.frameText(frameRowOf(2), 3, 15), "Baud Rate: 9600");
  EXPECT_EQ(m.frameAttr(frameRowOf(0), 14), 0x70);
  m.press(Key::Up);  // from the first setting to the last
  EXPECT_EQ(m.frameAttr(frameRowOf(5), 14), 0x70);
  EXPECT_EQ(m.frameAttr(frameRowOf(0), 14), 7);
  m.press(Key::Right);
  EXPECT_EQ(valueOf(m, 5), "2         ");
  m.press(Key::Down);  // and back to the first
  m.press(Key::Left);
  EXPECT_EQ(valueOf(m, 0), "Enabled   ");
  m.press(Key::Down, 2);
  m.press(Key::Right);
  EXPECT_EQ(valueOf(m, 2), "19200     ");
  m.press(Key::Right);
  EXPECT_EQ(valueOf(m, 2), "1200      ");
  m.press(Key::Left);
  EXPECT_EQ(valueOf(m, 2), "19200     ");
  m.press(Key::Down);
  m.press(Key::Left);
  EXPECT_EQ(valueOf(m, 3), "Odd       ");
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  // stategps portTypeGps baudgps databitgps paritygps stopbitgps close the file.
  EXPECT_EQ(m.readFile(iniFileName()),
            dosText({"0", "0", "0", "0", "0", "1", "0", "4", "1", "2", "1"}));
  EXPECT_EQ(cfg.stategps, 1);
  EXPECT_EQ(cfg.paritygps, 2);
}

TEST(GpsPortSetup, F2KeepsTheSettingsAndTypedSemicolonActsAsF1) {
  SimMachine m;
  openGpsSetup(m);
  m.press(Key::Right);
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(cfg.stategps, 0);
  EXPECT_FALSE(m.fileExists(iniFileName()));

  m.press(Key::Down, 3);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText("Set Port for GPS"));
  m.type("P");  // the code of Down
  m.type("M");  // and of Right: COM2
  m.type(";");
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(cfg.portTypeGps, 1);
  EXPECT_EQ(m.readFile(iniFileName()),
            dosText({"0", "0", "0", "0", "0", "0", "1", "3", "1", "0", "0"}));
}

TEST(GpsPortSetup, F3SavesBeforeTheTerminalRuns) {
  SimMachine m;
  int result = -1;
  m.start([&] { result = gpsportsetup(); });
  ASSERT_TRUE(m.waitForText("F3Terminal"));
  m.press(Key::Right);
  m.press(Key::F3);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(result, 1);  // the caller runs the terminal, then the menu again
  EXPECT_EQ(cfg.stategps, 1);
  EXPECT_EQ(m.readFile(iniFileName()),
            dosText({"0", "0", "0", "0", "0", "1", "0", "3", "1", "0", "0"}));
}

}  // namespace
