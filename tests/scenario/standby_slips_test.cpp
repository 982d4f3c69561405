// What an operator may well do on the way into a run and in Stand-by, and
// what it must do: a file named for its line is logged into; the Enter that
// follows a comment ended at its last character starts no recording.
#include <gtest/gtest.h>

#include <string>

#include "core/logger_settings.h"
#include "display/graphic_rig.h"
#include "scenario/logging_rig.h"
#include "settings/inifile.h"

namespace {

TEST(StandBy, AFileWhoseNameBeginsWithNIsLoggedInto) {
  LoggingRig rig;
  rig.meterSendsPlain();
  rig.m.start();
  ASSERT_TRUE(rig.m.waitForText("Monitoring"));
  rig.m.press(Key::Down);
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("Create File"));
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("Create File Menu"));
  rig.m.press(Key::F3);
  rig.m.type("North");
  rig.m.press(Key::Enter);
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  const std::string name = "NORTH" + dataSuffix();
  ASSERT_TRUE(rig.m.fileExists(name));
  EXPECT_EQ(rig.m.frameText(3, 5, 16), "File: NORTH " + dataSuffix());
  rig.logData();
  ASSERT_TRUE(rig.m.showsText("STAND BY"));
  EXPECT_TRUE(rig.recordReadings(name, 3));
  rig.exitStandBy();
}

// The comment ends itself at its eleventh character, and the operator then
// presses Enter as the dialog said: within a second that Enter only ends
// the comment; later it starts recording, as ever.
TEST(StandBy, TheEnterAfterAFullCommentStartsNoRecording) {
  struct Case {
    bool graphic;
    int64_t pauseMs;  // between the eleventh character and the Enter
    bool records;
  };
  const Case cases[] = {{false, 0, false},
                        {false, 900, false},
                        {false, 1300, true},
                        {true, 0, false},
                        {true, 1300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.graphic ? "graphic " : "text ") + std::to_string(c.pauseMs));
    GraphicRig rig;
    cfg.displayType = c.graphic ? 1 : 0;
    inifile(1);
    rig.meterSendsPlain();
    const std::string name = rig.createFile();
    if (c.graphic)
      rig.GraphicRig::logData();
    else
      rig.LoggingRig::logData();
    rig.m.press(Key::F3);
    ASSERT_TRUE(rig.m.waitForText(c.graphic ? "Enter Comment" : "Enter comment"));
    rig.m.type("ABCDEFGHIJK");
    if (c.pauseMs) rig.m.advance(c.pauseMs);
    rig.m.press(Key::Enter);
    rig.m.advance(1500);
    EXPECT_EQ(rig.readingsIn(name) > 0, c.records);
    EXPECT_EQ(c.graphic ? rig.recording() : rig.m.showsText("to pause"), c.records);
    // A second Enter starts recording in every case.
    if (!c.records) {
      rig.m.press(Key::Enter);
      EXPECT_TRUE(rig.waitForReadings(name, 2));
    }
    rig.m.press(' ');
    rig.m.advance(300);
    EXPECT_EQ(rig.records(name)[6].substr(0, 13), "CABCDEFGHIJK ");
  }
}

}  // namespace
