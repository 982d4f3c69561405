// Logging runs as an operator makes them, with a scripted meter on COM1.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/build.h"
#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "logging_rig.h"
#include "platform/machine/bios.h"
#include "platform/machine/files.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim/meter.h"

namespace {

constexpr auto readingsOf = &LoggingRig::readingsOf;  // the reading records of a file

int stringLength() {
  return thisModel().stringLength;
}

// What a reading record must hold for a string the meter sent: the string
// without its line end, blank-padded to 12, the place in front.
std::string storedPart(char place, const std::string& sent) {
  std::string s = sent.substr(0, static_cast<size_t>(stringLength()));
  s[0] = place;
  s.resize(12, ' ');
  return s;
}

int centis(const std::string& r) {
  int h = std::stoi(r.substr(13, 2)), mi = std::stoi(r.substr(15, 2)),
      s = std::stoi(r.substr(17, 2)), c = std::stoi(r.substr(19, 2));
  return ((h * 60 + mi) * 60 + s) * 100 + c;
}

// Survey setup 0 on disk, as the Survey Setup menu would leave it.
void saveSetup(int mode, int samples = 1) {
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  survey.sampperread = static_cast<int16_t>(samples);
  readsurvey(0, 1);
}

TEST(Monitoring, ShowsLiveReadingsAndStoresNothing) {
  LoggingRig rig;
  rig.meterSends(
      100, [](int i) { return meterString(plainStatus(), -100 - 37 * (i % 9), -20 - i % 5); });
  rig.m.start();
  ASSERT_TRUE(rig.m.waitForText("Monitoring"));
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForFrameRow(1, " Monitoring"));
  EXPECT_TRUE(rig.m.frameRow(15).find("Exit") != std::string::npos);
  rig.m.advance(500);
  std::string first = rig.m.frameRow(7) + rig.m.frameRow(8);
  rig.m.advance(1000);
  std::string later = rig.m.frameRow(7) + rig.m.frameRow(8);
  EXPECT_NE(first, later) << rig.m.dump();
  EXPECT_NE(later.find('.'), std::string::npos) << rig.m.dump();
  // Stand-by keys do nothing here; F2 leaves at once, without asking.
  rig.m.press(Key::F5);
  rig.m.press(Key::Enter);
  rig.m.press(Key::Del);
  EXPECT_TRUE(rig.m.showsText(" Monitoring"));
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_FALSE(rig.meter->isOpen());
  for (auto& entry : std::filesystem::directory_iterator(rig.m.dir()))
    EXPECT_NE(entry.path().extension(), dataSuffix()) << entry.path();
  EXPECT_STREQ(dat.datafile, "NONE");
  EXPECT_EQ(rig.meter->settings().baud, 9600);
  EXPECT_EQ(rig.meter->settings().dataBits, 8);
  EXPECT_EQ(rig.meter->settings().parity, 0);
  EXPECT_EQ(rig.meter->settings().stopBits, 1);
}

TEST(Recording, AutoModeRecordsAtTheTimeIncrementAndAdvancesTheStation) {
  LoggingRig rig;
  std::vector<std::string> sent;
  rig.meterSends(100, [&](int i) {
    sent.push_back(meterString(plainStatus(), -100 - i, -20 - i));
    return sent.back();
  });
  std::string name = rig.createFile();
  EXPECT_EQ(rig.m.readFile(name).size(), 0u);
  rig.logData();
  // Stand-by shows readings but records none.
  rig.m.advance(2000);
  auto head = rig.records(name);
  ASSERT_EQ(head.size(), 6u);
  EXPECT_EQ(head[1].substr(0, 2), "H ");
  EXPECT_EQ(std::string(1, head[2][0]) + head[3][0] + head[4][0] + head[5][0], "LBAZ");

  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(name, 12));
  rig.pauseAndExit();
  auto rdgs = readingsOf(rig.records(name));
  ASSERT_GE(rdgs.size(), 12u);
  for (size_t i = 0; i < rdgs.size(); ++i) {
    const std::string& r = rdgs[i];
    EXPECT_EQ(r[0], 'T');
    EXPECT_EQ(r.substr(12, 1), " ");
    EXPECT_EQ(r[21], '\n');
    // Each stored string is one the meter sent.
    bool known = false;
    for (auto& s : sent) known = known || storedPart('T', s) == r.substr(0, 12);
    EXPECT_TRUE(known) << r;
    // 0.2 s with a string every 0.1 s: every second string, stamped when it came.
    if (i > 0) {
      EXPECT_EQ(centis(r) - centis(rdgs[i - 1]), 20) << r;
    }
  }
  // One reading per station: the first stays at the start station, each later one adds 1.
  EXPECT_FLOAT_EQ(survey.currStation, static_cast<float>(rdgs.size() - 1));
  EXPECT_STREQ(dat.datafile, "NONE");
  // The run wrote setup 0 back with the configured mode.
  EXPECT_EQ(rig.m.readFile(surveyFileName(0)).substr(0, 3), "0\r\n");
}

TEST(Recording, WheelModeTakesOneReadingPerTick) {
  LoggingRig rig;
  saveSetup(1);
  rig.meterSendsPlain(100);
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  const int64_t t0 = rig.m.now();
  const int ticks = 7;
  for (int i = 0; i < ticks; ++i) rig.meter->dsrPulse(t0 + 400 + 530 * i, 30);
  rig.m.advance(400 + 530 * ticks + 500);
  EXPECT_EQ(rig.readingsIn(name), static_cast<size_t>(ticks));
  rig.pauseAndExit();
  EXPECT_EQ(rig.readingsIn(name), static_cast<size_t>(ticks));
  // Wheel mode: one wheel increment per station.
  EXPECT_FLOAT_EQ(survey.currStation, (ticks - 1) * survey.wheelInc);
}

// The meter's trigger held for strings [from, to) of a stream every period.
std::function<std::string(int)> triggerWindows(std::vector<std::pair<int, int>> windows) {
  return [windows](int i) {
    bool held = false;
    for (auto& w : windows) held = held || (i >= w.first && i < w.second);
    return meterString(plainStatus() | (held ? 0x40 : 0), -200 - i, -30);
  };
}

TEST(Recording, ManualModeRecordsOneReadingPerTriggerPress) {
  if (!thisModel().hasStatus)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  LoggingRig rig;
  saveSetup(2);
  rig.meterSends(100, triggerWindows({{30, 36}, {50, 56}, {70, 76}, {90, 92}}));
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  EXPECT_TRUE(rig.m.showsText("Press Trigger to Log"));
  rig.m.advance(11000);
  auto rdgs = readingsOf(rig.records(name));
  EXPECT_EQ(rdgs.size(), 4u);
  for (auto& r : rdgs) EXPECT_EQ(static_cast<unsigned char>(r[1]) & 0x40, 0x40) << r;
  rig.pauseAndExit();
}

TEST(Recording, ManualModeAveragesTheSamplesOfOneTrigger) {
  if (!thisModel().hasStatus)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  LoggingRig rig;
  saveSetup(2, 3);
  // Slow strings, so that every string is taken in turn.
  const int values[] = {-100, -103, -107, -150, -160};
  rig.meterSends(300, [&](int i) {
    bool held = i >= 10 && i < 15;
    int v = held ? values[i - 10] : -500 - i;
    return meterString(plainStatus() | (held ? 0x40 : 0), v, held ? 2 * v : -1);
  });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(2000);
  EXPECT_EQ(rig.readingsIn(name), 0u);
  rig.m.waitForText("Sample", 6000);
  rig.m.advance(4000);
  auto rdgs = readingsOf(rig.records(name));
  ASSERT_EQ(rdgs.size(), 1u);
  // (-100 - 103 - 107) / 3 = -103.3, truncated toward zero.
  EXPECT_EQ(rdgs[0].substr(2, 5), "-0103") << rdgs[0];
  if (stringLength() == 12) {
    EXPECT_EQ(rdgs[0].substr(7, 5), "-0206") << rdgs[0];
  }
  EXPECT_EQ(static_cast<unsigned char>(rdgs[0][1]), plainStatus() | 0x40);
  rig.pauseAndExit();
}

// SIGTERM, SIGHUP or the end of a headless input shut the machine down: the
// run ends as F5 then Y does, also in the middle of an averaging group, and
// the survey setup is written with the mode that was set up.
TEST(Recording, AShutdownEndsTheRunAsExitDoes) {
  if (!thisModel().hasStatus)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  LoggingRig rig;
  saveSetup(2, 3);
  const std::string setupFile = "SUR" + std::string(thisModel().surveySuffix) + "0.INI";
  rig.meterSends(300, [](int i) {
    bool held = i >= 10 && i < 30;
    return meterString(plainStatus() | (held ? 0x40 : 0), -100 - i, -10);
  });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  ASSERT_TRUE(rig.m.waitForText("Sample", 8000));
  std::filesystem::remove(rig.m.path(setupFile));  // read at the start; written again at the end
  rig.m.advance(100);                              // one sample of three taken
  const size_t before = rig.records(name).size();
  rig.m.backend().halt();
  EXPECT_TRUE(rig.m.ended());
  EXPECT_EQ(rig.records(name).size(), before);  // whole records, none lost
  EXPECT_STREQ(dat.datafile, "NONE");
  EXPECT_FALSE(rig.meter->isOpen());
  std::string setup = rig.m.readFile(setupFile);
  EXPECT_EQ(setup.substr(0, 3), "2\r\n") << setup;
}

TEST(StandBy, CommentNewLineNewStationMemoryAndBattery) {
  LoggingRig rig;
  rig.meterSendsPlain();
  pc::fieldPc().batteryOverride = 255;
  std::string name = rig.createFile();
  rig.logData();
  rig.m.press(Key::F3);
  ASSERT_TRUE(rig.m.waitForText("Enter comment"));
  rig.m.type("PIPE 2");
  rig.m.press(Key::Backspace);
  EXPECT_EQ(rig.m.frameText(13, 7, 13), ">PIPE       <");
  rig.m.type("3");
  EXPECT_EQ(rig.m.frameText(13, 7, 13), ">PIPE 3     <");
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  rig.m.press(Key::F1);  // new line, accepted as proposed
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  rig.m.press(Key::F2);  // new station, accepted as proposed
  ASSERT_TRUE(rig.m.waitForText("New Station Menu"));
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  rig.m.press('m');
  ASSERT_TRUE(rig.m.waitForText("Available Memory"));
  rig.m.advance(3100);
  EXPECT_FALSE(rig.m.showsText("Available Memory"));
  rig.m.press('B');
  ASSERT_TRUE(rig.m.waitForText("Computer Battery"));
  EXPECT_TRUE(rig.m.showsText("10.00 V"));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  rig.m.press(Key::F5);
  rig.m.press('n');  // refused exit: stand-by again
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_FALSE(rig.m.showsText("Exit Logging"));
  rig.exitStandBy();

  auto recs = rig.records(name);
  ASSERT_EQ(recs.size(), 6u + 1 + 4 + 1);
  EXPECT_EQ(recs[6].substr(0, 13), "CPIPE 3      ");
  EXPECT_EQ(std::string(1, recs[7][0]) + recs[8][0] + recs[9][0] + recs[10][0], "LBAZ");
  EXPECT_EQ(recs[11].substr(0, 13), "S       0.00 ");
}

TEST(StandBy, CommentOfElevenCharactersEndsByItself) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  rig.m.press(Key::F3);
  unsigned long bells = rig.m.bells();
  rig.m.press(Key::Backspace);  // nothing to take back: a beep
  EXPECT_EQ(rig.m.bells(), bells + 1);
  rig.m.type("ABCDEFGHIJK");
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_EQ(rig.records(name).back().substr(0, 13), "CABCDEFGHIJK ");
  rig.exitStandBy();
}

TEST(StandBy, DeletingBackToTheLineStartGivesTheNextReadingTheFirstStation) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 3));
  const size_t n = rig.readingsIn(name);
  EXPECT_FLOAT_EQ(survey.currStation, static_cast<float>(n - 1));

  rig.m.press(Key::Del);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(rig.m.waitForText("Delete Reading"));
    char want[32];
    std::snprintf(want, sizeof want, " Station:%9.2f", static_cast<double>(n - 1 - i));
    EXPECT_EQ(rig.m.frameText(9, 3, 18), want) << rig.m.dump();
    rig.m.press('x');  // ignored
    rig.m.press('D');
  }
  ASSERT_TRUE(rig.m.waitForText("No More Readings"));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  auto recs = rig.records(name);
  size_t deleted = 0;
  for (auto& r : recs) deleted += r[0] == 'X';
  EXPECT_EQ(deleted, n);
  EXPECT_EQ(rig.readingsIn(name), 0u);

  ASSERT_TRUE(rig.recordReadings(name, 1));
  size_t again = rig.readingsIn(name);
  EXPECT_FLOAT_EQ(survey.currStation, static_cast<float>(again - 1));
  rig.exitStandBy();
}

// Right after LOG DATA, and again after every reading was deleted, there is
// nothing to delete: the station stays where it is, and the next reading is
// taken at the line's start station.
TEST(StandBy, DeleteWithNothingToDeleteLeavesTheStation) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  for (int walk = 0; walk < 2; ++walk) {
    rig.m.press(Key::Del);
    ASSERT_TRUE(rig.m.waitForText("No More Readings"));
    rig.m.press(' ');
    ASSERT_TRUE(rig.m.waitForText("STAND BY"));
    EXPECT_FLOAT_EQ(survey.currStation, 0.0f);
    EXPECT_TRUE(rig.m.frameRow(6).find("    0.00") != std::string::npos) << rig.m.dump();
  }
  ASSERT_TRUE(rig.recordReadings(name, 2));
  EXPECT_FLOAT_EQ(survey.currStation, static_cast<float>(rig.readingsIn(name) - 1));
  rig.exitStandBy();
}

// Manual mode, one reading per station: the delete box shows the station of
// the reading it offers to delete, and deleting all of them gives the next
// reading the start station again.
TEST(StandBy, ManualModeDeleteShowsEachReadingsStation) {
  if (!thisModel().hasStatus)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  LoggingRig rig;
  saveSetup(2);
  rig.meterSends(100, triggerWindows({{30, 36}, {50, 56}, {70, 76}}));
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(9000);
  rig.pause();
  if (run.numofread != 1) GTEST_SKIP() << "several readings per station in this setup";
  ASSERT_EQ(rig.readingsIn(name), 3u);
  EXPECT_FLOAT_EQ(survey.currStation, 2.0f);
  rig.m.press(Key::Del);
  for (int station = 2; station >= 0; --station) {
    ASSERT_TRUE(rig.m.waitForText("Delete Reading"));
    char want[32];
    std::snprintf(want, sizeof want, " Station:%9.2f", static_cast<double>(station));
    EXPECT_EQ(rig.m.frameText(9, 3, 18), want) << rig.m.dump();
    rig.m.press('d');
  }
  ASSERT_TRUE(rig.m.waitForText("No More Readings"));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_FLOAT_EQ(survey.currStation, 0.0f);
  rig.exitStandBy();
}

TEST(StandBy, ExitOnTheFirstRecordShownKeepsEverything) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.recordReadings(name, 2));
  float station = survey.currStation;
  std::string before = rig.m.readFile(name);
  rig.m.press(Key::Del);
  ASSERT_TRUE(rig.m.waitForText("(D)elete"));
  rig.m.press('e');
  ASSERT_TRUE(rig.m.waitForText("STAND BY"));
  EXPECT_EQ(rig.m.readFile(name), before);
  EXPECT_FLOAT_EQ(survey.currStation, station);
  EXPECT_EQ(run.ireading, 0);
  rig.exitStandBy();
}

TEST(Failures, SilentMeterEndsWithNoConnection) {
  LoggingRig rig;  // nothing is ever sent
  std::string name = rig.createFile();
  rig.logData();
  ASSERT_TRUE(rig.m.waitForText("NO CONNECTION", 20000));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_STREQ(dat.datafile, "NONE");
  EXPECT_FALSE(rig.meter->isOpen());
  EXPECT_EQ(rig.m.readFile(name).size(), 6u * 22);
}

TEST(Failures, GarbageFromTheMeterNeverBreaksTheFile) {
  LoggingRig rig;
  rig.meterSends(50, [](int i) {
    switch (i % 6) {
      case 0:
        return std::string("XYZ\r\n");
      case 1:
        return std::string("T\xC1\r\n");
      case 2:
        return std::string("\xFF\xFE\x80T\x81-01\r");
      case 3:
        return meterString(plainStatus() | 0x80, -321, -12);
      case 4:
        return std::string(40, 'T') + "\r\n";
      default:
        return std::string("\n\n\r");
    }
  });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(5000);
  rig.pauseAndExit();
  std::string bytes = rig.m.readFile(name);
  ASSERT_EQ(bytes.size() % 22, 0u);
  auto rdgs = readingsOf(rig.records(name));
  EXPECT_GT(rdgs.size(), 5u);
  for (auto& r : rdgs) {
    EXPECT_EQ(r[21], '\n');
    EXPECT_EQ(r[12], ' ');
  }
}

// Line noise that starts with "T" and has the model's length is no
// reading: every reading stored is a string the meter sent, none a decoded
// garble (it once read as 0.00 mS/m).
TEST(Failures, NoiseBehindATIsNoReading) {
  LoggingRig rig;
  auto noise = [](int i) {
    std::string s =
        "T\x14.\x82"
        "3\x88*";
    s[5] = static_cast<char>(0x80 + i % 60);
    s.resize(static_cast<size_t>(stringLength()), '*');
    return s + "\r\n";
  };
  auto good = [](int i) { return meterString(plainStatus(), -100 - i % 50, -10 - i % 7); };
  rig.meterSends(100, [noise, good](int i) { return i % 3 == 1 ? noise(i) : good(i); });
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(4000);
  rig.pauseAndExit();
  auto rdgs = readingsOf(rig.records(name));
  ASSERT_GE(rdgs.size(), 10u);
  for (auto& r : rdgs) {
    const std::string sent = r.substr(0, static_cast<size_t>(stringLength()));
    bool ours = false;
    for (int i = 0; i < 3000 && !ours; ++i)
      if (i % 3 != 1) ours = storedPart('T', good(i)) == r.substr(0, 12);
    EXPECT_TRUE(ours) << sent;
  }
}

TEST(Failures, FullDiskEndsTheRunKeepingWholeRecords) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  // Free space drops below the limit after a few more records.
  pc::setDiskBudget(2 * 9900 + 5 * 22 + 10);
  rig.startRecording();
  ASSERT_TRUE(rig.m.waitForText("OUT OF DISK SPACE", 10000));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_STREQ(dat.datafile, "NONE");
  std::string bytes = rig.m.readFile(name);
  EXPECT_EQ(bytes.size() % 22, 0u);
  EXPECT_GE(rig.readingsIn(name), 5u);
}

TEST(Failures, RefusedWriteEndsTheRunAsAFullDiskDoes) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(name, 3));
  pc::setWritesFail(true);
  ASSERT_TRUE(rig.m.waitForText("OUT OF DISK SPACE", 5000));
  size_t shown = static_cast<size_t>(survey.currStation) + 1;  // stations shown so far
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  pc::setWritesFail(false);
  EXPECT_EQ(rig.m.readFile(name).size() % 22, 0u);
  EXPECT_EQ(rig.readingsIn(name), shown);
}

TEST(Failures, SamePortForMeterAndGpsIsRefused) {
  LoggingRig rig;
  cfg.stategps = 1;
  cfg.portTypeGps = 0;
  inifile(1);
  rig.m.start();
  ASSERT_TRUE(rig.m.waitForText("Monitoring"));
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("Same port assigned"));
  EXPECT_TRUE(rig.m.showsText("change either port"));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Terrola Limited"));
  EXPECT_EQ(rig.meter->opens(), 0);
}

}  // namespace

namespace {

TEST(Recording, ASecondSurveyStartsAgainAtTheStartStation) {
  LoggingRig rig;
  rig.meterSendsPlain();
  std::string first = rig.createFile();
  rig.logData();
  rig.startRecording();
  ASSERT_TRUE(rig.waitForReadings(first, 3));
  rig.pauseAndExit();

  rig.m.press(Key::Enter);  // Create File again
  ASSERT_TRUE(rig.m.waitForText("Create File Menu"));
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  rig.logData();
  std::string second = "030509B" + dataSuffix();
  ASSERT_TRUE(rig.recordReadings(second, 1));
  // The n-th reading of the new line is at station n - 1, as in the first survey.
  EXPECT_FLOAT_EQ(survey.currStation, static_cast<float>(rig.readingsIn(second) - 1));
  rig.exitStandBy();
}

}  // namespace

namespace {

// A meter that streams without pause has a string on the wire at many ticks:
// every tick still gives its reading.
TEST(Recording, WheelTicksWhileStringsAreOnTheWireEachGiveAReading) {
  LoggingRig rig;
  saveSetup(1);
  auto* meter = rig.m.attach(0, std::make_unique<sim::SimulatedMeter>());
  rig.meter = nullptr;  // the scripted line is gone
  std::string name = rig.createFile();
  rig.logData();
  rig.startRecording();
  const int ticks = 30;
  for (int i = 0; i < ticks; ++i) {
    rig.m.advance(263 + 7 * (i % 5));  // lands at every phase of the 100 ms string period
    meter->wheelTick();
  }
  rig.m.advance(400);
  EXPECT_EQ(rig.readingsIn(name), static_cast<size_t>(ticks));
  for (auto& r : readingsOf(rig.records(name)))
    EXPECT_NE(meter->findSent(r.substr(0, stringLength()).replace(0, 1, "T")), nullptr) << r;
  rig.pauseAndExit();
}

}  // namespace
