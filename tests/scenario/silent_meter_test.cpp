// A meter that says nothing, or stops saying anything: the keys the operator
// presses meanwhile are answered at once, a key typed before "NO CONNECTION"
// appears never answers it, and resynchronising is told while draining the
// port is not.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "logging_rig.h"
#include "platform/machine/keyboard.h"
#include "settings/survey_file.h"

namespace {

void saveSetup(int mode, int samples = 1) {
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  survey.sampperread = static_cast<int16_t>(samples);
  readsurvey(0, 1);
}

// Runs the machine for ms and says whether cond held at any moment it waited.
bool seenWithin(SimMachine& m, int64_t ms, const std::function<bool()>& cond) {
  bool seen = false;
  const int64_t until = m.now() + ms;
  m.waitUntil(
      [&] {
        seen = seen || cond();
        return m.now() >= until;
      },
      ms + 1000, "the time to pass");
  return seen;
}

// A key typed now: the machine wakes for it, as a real one does for input.
void typeNow(SimMachine& m, int key) {
  m.queueKey(key);
  m.advance(0);
}

// "NO CONNECTION" in its box on the text screen.
bool noConnectionBox(const SimMachine& m) {
  return m.frameText(12, 3, 20) == "   NO CONNECTION    ";
}

// Monitoring with no meter on the port: F2 leaves at once whenever it comes
// (while a string is waited for, while the port is opened anew), and the key
// typed after it is the main menu's.
TEST(SilentMeter, MonitoringLeavesAtOnceAndKeepsTheNextKey) {
  for (int64_t at : {300, 700, 1100, 1530, 2300, 3900, 5300}) {
    SCOPED_TRACE("F2 " + std::to_string(at) + " ms into Monitoring");
    LoggingRig rig;  // nothing is ever sent
    rig.m.start();
    ASSERT_TRUE(rig.m.waitForText("Monitoring"));
    rig.m.press(Key::Enter);
    ASSERT_TRUE(rig.m.waitForFrameRow(1, " Monitoring"));
    rig.m.advance(at);
    ASSERT_TRUE(rig.m.showsText(" Monitoring"));
    typeNow(rig.m, Key::F2);
    rig.m.advance(100);
    typeNow(rig.m, Key::Down);
    // Leaving takes the port's own 0.2 s of closing, no more.
    ASSERT_TRUE(rig.m.waitForText("Acquiring Data", 150));
    rig.m.waitUntil([] { return pc::keysWaiting() == 0; }, 1000, "the menu to read Down");
    EXPECT_EQ(rig.m.frameAttr(6, 5), 0x70) << rig.m.dump();  // Down moved to "Acquiring Data"
    EXPECT_FALSE(rig.meter->isOpen());
  }
}

// Keys typed all the while the meter is silent are answered (and dropped, in
// Stand-by) as they come; when "NO CONNECTION" appears, the key typed just
// before it does not answer it: the box waits for a key typed once it shows.
TEST(SilentMeter, NoConnectionWaitsForAKeyTypedOnceItShows) {
  LoggingRig rig;
  std::string name = rig.createFile();
  rig.logData();
  const int64_t start = rig.m.now();
  while (!noConnectionBox(rig.m)) {
    ASSERT_LT(rig.m.now() - start, 20000) << rig.m.dump();
    typeNow(rig.m, 'x');
    rig.m.advance(40);
  }
  rig.m.advance(2000);
  EXPECT_TRUE(noConnectionBox(rig.m)) << rig.m.dump();
  EXPECT_TRUE(rig.meter->isOpen());  // still in the run: the box is not answered
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_STREQ(dat.datafile, "NONE");
}

// The cable pulled during a recording: a key pressed late in the failing
// strings (where "NO CONNECTION" was once taken as answered) pauses at once,
// and "NO CONNECTION" comes after it and waits for its own key.
TEST(SilentMeter, AKeyWhileTheMeterFailsIsAnsweredAndTheBoxWaitsForItsOwn) {
  for (int64_t after : {4200, 4600, 5000}) {
    SCOPED_TRACE("a key " + std::to_string(after) + " ms after the meter went silent");
    LoggingRig rig;
    auto cutAt = std::make_shared<int>(1 << 30);
    rig.meterSends(100, [cutAt](int i) {
      return i >= *cutAt ? std::string() : meterString(plainStatus(), -100 - i % 50, -10);
    });
    std::string name = rig.createFile();
    rig.logData();
    rig.startRecording();
    ASSERT_TRUE(rig.waitForReadings(name, 5));
    const int64_t silentFrom = rig.m.now();
    *cutAt = 0;  // from the next string on
    rig.m.advance(after);
    ASSERT_FALSE(noConnectionBox(rig.m)) << rig.m.dump();
    typeNow(rig.m, Key::F5);  // any key pauses
    EXPECT_TRUE(rig.m.waitForText("STAND BY", 20));
    ASSERT_TRUE(rig.m.waitUntil([&] { return noConnectionBox(rig.m); }, 10000, "NO CONNECTION"));
    EXPECT_GE(rig.m.now() - silentFrom, 5000);
    rig.m.advance(1500);
    EXPECT_TRUE(noConnectionBox(rig.m));
    rig.m.press(Key::F5);
    ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
    EXPECT_STREQ(dat.datafile, "NONE");
  }
}

// Keys are not read while the samples of a manual reading are taken. The
// cable pulled in the middle of them: the keys typed meanwhile wait, and
// none of them answers the "NO CONNECTION" that follows.
TEST(SilentMeter, KeysTypedDuringAnAverageDoNotAnswerNoConnection) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "no trigger on this meter";
  LoggingRig rig;
  saveSetup(2, 10);
  auto held = std::make_shared<int>(1 << 30);  // the trigger from this string on
  auto cutAt = std::make_shared<int>(1 << 30);
  rig.meterSends(100, [held, cutAt](int i) {
    if (i >= *cutAt) return std::string();
    return meterString(plainStatus() | (i >= *held ? 0x40 : 0), -100 - i % 50, -10);
  });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  *held = 0;
  ASSERT_TRUE(rig.m.waitForText("Sample", 2000));
  *cutAt = 0;
  for (int k = 0; k < 5; ++k) {
    typeNow(rig.m, 'x');
    rig.m.advance(100);
  }
  ASSERT_TRUE(rig.m.waitUntil([&] { return noConnectionBox(rig.m); }, 10000, "NO CONNECTION"));
  rig.m.advance(1500);
  EXPECT_TRUE(noConnectionBox(rig.m)) << rig.m.dump();
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_EQ(rig.readingsIn(name), 0u);
}

// Resynchronising takes most of half a second and says so on row 12;
// draining the port at a pause or a resume in Wheel mode is quick and says
// nothing.
TEST(SilentMeter, OnlyResynchronisingSaysPleaseWait) {
  auto pleaseWait = [](const SimMachine& m) { return m.frameText(12, 5, 14) == "Please wait..."; };
  {
    LoggingRig rig;  // silent
    rig.createFile();
    rig.logData();
    EXPECT_TRUE(seenWithin(rig.m, 3000, [&] { return pleaseWait(rig.m); }));
    rig.m.advance(3000);
    ASSERT_TRUE(noConnectionBox(rig.m));
  }
  LoggingRig rig;
  saveSetup(1);
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  rig.m.press(Key::Enter);
  EXPECT_FALSE(seenWithin(rig.m, 500, [&] { return pleaseWait(rig.m); }));
  rig.meter->dsrPulse(rig.m.now() + 50, 20);
  ASSERT_TRUE(rig.waitForReadings(name, 1, 2000));
  rig.m.press('p');
  EXPECT_FALSE(seenWithin(rig.m, 500, [&] { return pleaseWait(rig.m); }));
  ASSERT_TRUE(rig.m.showsText("STAND BY"));
  rig.exitStandBy();
}

}  // namespace
