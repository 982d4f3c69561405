// A logging run on the graphic screen as the operator sees it: the captions
// and the command bar of both field computers, the texts of the last row,
// New Line closing and reopening graphics, a lost meter, and whole screens
// compared with reference pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "edition_under_test.h"
#include "graphic_rig.h"
#include "settings/inifile.h"

namespace {

// Two character codes in front of GO on the command bar; the text behind them starts at index 2.
const char kEnter[] = "\x11\xd9";

// Columns count from 1 as on the screen: cut(row, 18, 23) takes columns 18 to 40, the end of a
// wide row. A col beyond the end of the row makes substr throw.
std::string cut(const std::string& s, int col, size_t len) {
  return s.substr(static_cast<size_t>(col - 1), len);
}

// A text at a column of a row (1-based); no text: not looked at.
struct At {
  int col = 0;
  const char* text = nullptr;
};
void expectAt(const std::string& row, const At& at, const char* what) {
  if (at.text) {
    EXPECT_EQ(cut(row, at.col, std::strlen(at.text)), at.text) << what;
  }
}

// The captions and command bars of Stand-by and of recording.
struct RunTexts {
  const char* row1;  // Stand-by
  const char* row2;
  At gps;                // Stand-by's status row
  At marker;             // the marker's caption, where the meter has a status character
  const char* commands;  // the last row, after the Enter glyph
  At recording;          // on row 1
  At recordingGps;       // the status row
  const char* pause;     // the last row while recording
  const char* exitPrompt;
};
constexpr ComputerTable<RunTexts> kRunTexts({
    {ComputerId::Allegro,
     {"File:030509A     Mode:Auto      Stand By",
      "Ln:0        St:     0.00                ",
      {18, "GPS disabled   <Del>Rdg"},
      {12, "Mkr:"},
      "GO F1Line F2Stn F3Cmnt F4NScale F5Exit",
      {33, " Logging"},
      {18, "GPS disabled           "},
      "           <Any Key> to Pause           ",
      "        Exit Logging  (Y)es/(N)o        "}},
    {ComputerId::Pro4000,
     {"File:030509A  Auto   STB",
      "Ln:0        St:     0.00",
      {9, "GPSdis. <Del>Rdg"},
      {},
      "GO F1L F2S F3C F4N F5X",
      {22, "LOG"},
      {9, "GPSdis.         "},
      "   <Any Key> to Pause   ",
      "Exit Logging  (Y)es/(N)o"}},
});

TEST(GraphicRun, CaptionsAndCommandBarOfStandByAndRecording) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.toStandBy();
  const MeterModel& m = thisModel();
  const RunTexts& t = onThisComputer(kRunTexts);
  const PlotFrame f = plotFrame();
  const std::string status = rig.m.row(f.lastrow - 1);
  EXPECT_EQ(rig.m.row(1), t.row1);
  EXPECT_EQ(rig.m.row(2), t.row2);
  expectAt(status, t.gps, "GPS");
  if (t.marker.text) {
    EXPECT_EQ(cut(status, t.marker.col, std::strlen(t.marker.text)),
              m.hasStatus ? t.marker.text : std::string(std::strlen(t.marker.text), ' '));
  }
  EXPECT_EQ(rig.m.row(f.lastrow), std::string(kEnter) + t.commands);
  EXPECT_EQ(status[0], m.showsGain ? 'G' : ' ');

  rig.startRecording();
  rig.m.advance(1000);
  const std::string recStatus = rig.m.row(f.lastrow - 1);
  expectAt(rig.m.row(1), t.recording, "recording");
  expectAt(recStatus, t.recordingGps, "GPS while recording");
  EXPECT_EQ(rig.m.row(f.lastrow), t.pause);
  // F5 asks on the last row; anything but Y keeps Stand-by.
  rig.pause();
  rig.m.press(Key::F5);
  EXPECT_EQ(rig.m.row(f.lastrow), t.exitPrompt);
  rig.m.press('n');
  EXPECT_EQ(rig.m.row(f.lastrow).substr(2, 5), "GO F1");
  rig.exitStandBy();
}

TEST(GraphicRun, ValuesOfAReadingOnTheValueRow) {
  if (thisModel().id != ModelId::VX57) GTEST_SKIP() << "the texts are those of the VX57";
  GraphicRig rig(0, 100);
  rig.meterSends(100, [](int) { return meterString(0x24, -123); });  // 12.3 mS/m, vertical
  rig.toStandBy();
  rig.m.advance(500);
  constexpr ComputerTable<const char*> kValueRow({
      {ComputerId::Allegro, "Cond:   12.30 mS/m                   Ver"},
      {ComputerId::Pro4000, "C:12.30              Ver"},
  });
  EXPECT_EQ(rig.m.row(plotFrame().lastrow - 2), onThisComputer(kValueRow));
  EXPECT_EQ(cut(rig.m.row(plotFrame().lastrow - 1), 1, 5), "G100 ");
  rig.exitStandBy();
}

TEST(GraphicRun, ManualModeTextsOnTheLastRow) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "no trigger on this meter";
  GraphicRig rig(0, rangeTop());
  cfg.pauseKey = 1;
  inifile(1);
  survey.sampperread = 3;
  saveMode(2);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  struct ManualTexts {
    const char* prompt;
    int sampleCol, countCol;  // "Sample  1 ", and the samples a reading takes
  };
  constexpr ComputerTable<ManualTexts> kManualTexts({
      {ComputerId::Allegro, {" Trigger to log   <Alt><F1> to Pause    ", 12, 26}},
      {ComputerId::Pro4000, {"Trig-Log <Alt><F1>-Pause", 6, 20}},
  });
  const ManualTexts& t = onThisComputer(kManualTexts);
  const int last = plotFrame().lastrow;
  EXPECT_EQ(rig.m.row(last), t.prompt);
  rig.current[1] = static_cast<char>(rig.current[1] | 0x40);
  ASSERT_TRUE(rig.m.waitForText("Sample"));
  EXPECT_EQ(cut(rig.m.row(last), t.sampleCol, 10), "Sample  1 ");
  EXPECT_EQ(cut(rig.m.row(last), t.countCol, 2), " 3");
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 1));
  rig.current[1] = static_cast<char>(rig.current[1] & ~0x40);
  rig.m.advance(300);
  EXPECT_NE(rig.m.row(last).find("Trig"), std::string::npos);
  rig.m.press(Key::AltF1);
  rig.m.waitUntil([&] { return rig.standBy(); }, 5000, "Stand-by");
  rig.exitStandBy();
}

// An averaged reading is drawn as the file holds it: the curve of the
// live plot is the one the line's redraw from the file gives, not the
// group's last sample.
TEST(GraphicRun, AnAveragedReadingIsDrawnAsStored) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "no trigger on this meter";
  GraphicRig rig(0, rangeTop());
  cfg.pauseKey = 1;
  inifile(1);
  survey.sampperread = 2;
  saveMode(2);
  rig.current = stringForValue(rangeTop() * 0.2f);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  rig.current = stringForValue(rangeTop() * 0.2f);
  rig.current[1] = static_cast<char>(rig.current[1] | 0x40);
  ASSERT_TRUE(rig.m.waitForText("Sample"));
  rig.current = stringForValue(rangeTop() * 0.8f);  // the group's second sample
  ASSERT_TRUE(rig.waitForReadings(rig.dataName, 1));
  rig.m.advance(300);
  rig.m.press(Key::AltF1);
  rig.m.waitUntil([&] { return rig.standBy(); }, 5000, "Stand-by");
  const int x = plotFrame().pen;
  const std::set<int> live = rig.curveRows(x);
  ASSERT_FALSE(live.empty());
  // New Line cancelled: the line is drawn again from the file.
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  rig.m.press(Key::F2);
  rig.m.waitUntil([&] { return rig.standBy(); }, 5000, "Stand-by again");
  EXPECT_EQ(rig.curveRows(x), live);
  rig.exitStandBy();
}

TEST(GraphicRun, NewLineClosesGraphicsForItsMenuAndOpensThemAgain) {
  GraphicRig rig(0, rangeTop());
  // In wheel mode the readings come from tick(), so the plot is made of the three values sent
  // below: 33, 43 and 53 when the range ends at 100.
  saveMode(1);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  for (int i = 0; i < 3; ++i) {
    rig.current = stringForValue(rangeTop() * (0.33f + 0.1f * i));
    rig.tick();
  }
  rig.pause();
  const int x = plotFrame().pen;
  const std::set<int> before = rig.curveRows(x);
  // With an empty set the comparison after the cancelled menu would prove nothing.
  ASSERT_FALSE(before.empty());
  // Cancelled: the line goes on, and its curves come back.
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  EXPECT_FALSE(rig.m.graphicsOn());
  rig.m.press(Key::F2);
  rig.m.waitUntil([&] { return rig.standBy(); }, 5000, "Stand-by again");
  EXPECT_EQ(rig.curveRows(x), before);
  // Accepted: a new line, with an empty plot.
  rig.m.press(Key::F1);
  ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
  rig.m.press(Key::F1);
  rig.m.waitUntil([&] { return rig.standBy(); }, 5000, "Stand-by again");
  EXPECT_TRUE(rig.curveRows(x).empty());
  EXPECT_EQ(rig.m.row(2).substr(0, 4), "Ln:1");
  EXPECT_EQ(run.globalVisible, 0);
  rig.exitStandBy();
}

TEST(GraphicRun, GpsCellsOnTheStatusRow) {
  GraphicRig rig(0, rangeTop());
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  inifile(1);
  ScriptedLine* receiver = rig.m.attach(1, std::make_unique<ScriptedLine>("gps"));
  rig.meterSendsPlain();
  rig.toStandBy();
  struct GpsTexts {
    At count, pdop, sats;  // before a fix
    int fixCol, satsCol;   // after one
    int recordedCol;       // the count of groups recorded
  };
  constexpr ComputerTable<GpsTexts> kGpsTexts({
      {ComputerId::Allegro, {{20, "\xdc#0    "}, {28, "PDOP: N/A"}, {38, "S0"}, 19, 39, 22}},
      {ComputerId::Pro4000,
       {{10,
         "\xdc"
         "0    "},
        {16, "P N/A"},
        {22, "S0"},
        9,
        23,
        11}},
  });
  const GpsTexts& t = onThisComputer(kGpsTexts);
  const int row = plotFrame().lastrow - 1;
  auto cell = [&](int col, size_t len) { return cut(rig.m.row(row), col, len); };
  expectAt(rig.m.row(row), t.count, "count");
  expectAt(rig.m.row(row), t.pdop, "PDOP");
  expectAt(rig.m.row(row), t.sats, "satellites");
  const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  receiver->send(gga);
  rig.m.advance(500);
  EXPECT_EQ(cell(t.fixCol, 1), "A");
  EXPECT_EQ(cell(t.satsCol, 2), "8 ");
  rig.startRecording();
  receiver->send(gga);
  rig.m.advance(500);
  EXPECT_EQ(cell(t.recordedCol, 5), "1    ");
  rig.pause();
  rig.exitStandBy();
}

TEST(GraphicRun, MonitoringKeepsTheTextScreen) {
  GraphicRig rig(0, rangeTop());
  rig.meterSendsPlain();
  rig.m.start();
  ASSERT_TRUE(rig.m.waitForText("Monitoring"));
  // Enter without a Down, since Monitoring is the entry the menu starts on.
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForFrameRow(1, " Monitoring"));
  rig.m.advance(500);
  EXPECT_FALSE(rig.m.graphicsOn());
  rig.m.press(Key::F4);  // no scale to change on the text screen
  rig.m.advance(200);
  EXPECT_FALSE(rig.m.showsText("New Scale"));
  rig.m.press(Key::F2);
  EXPECT_TRUE(rig.m.waitForText("Acquiring Data"));
}

TEST(GraphicRun, LostMeterIsToldOnTheLastRow) {
  GraphicRig rig(0, rangeTop());
  rig.toStandBy();  // the meter sends nothing
  const int last = plotFrame().lastrow;
  rig.m.waitUntil([&] { return rig.m.row(last).find("NO CONNECTION") != std::string::npos; }, 60000,
                  "NO CONNECTION");
  constexpr ComputerTable<const char*> kLost({
      {ComputerId::Allegro, "    NO CONNECTION    Press any key...   "},
      {ComputerId::Pro4000, "NO CONNECTION any key..."},
  });
  EXPECT_EQ(rig.m.row(last), onThisComputer(kLost));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  EXPECT_FALSE(rig.m.graphicsOn());
  EXPECT_EQ(run.bandImage, nullptr);
}

// Runs the machine for ms and says whether the last row showed text at any
// moment it waited.
bool lastRowShows(SimMachine& m, int64_t ms, const std::string& text) {
  bool seen = false;
  const int64_t until = m.now() + ms;
  m.waitUntil(
      [&] {
        seen = seen || m.row(plotFrame().lastrow).find(text) != std::string::npos;
        return m.now() >= until;
      },
      ms + 1000, "the time to pass");
  return seen;
}

// Resynchronising with a silent meter says so on the last row; a pause or
// a resume in Wheel mode, which only drains the port, says nothing there.
TEST(GraphicRun, PleaseWaitOnlyWhileResynchronising) {
  {
    GraphicRig rig(0, rangeTop());
    rig.toStandBy();  // the meter sends nothing
    EXPECT_TRUE(lastRowShows(rig.m, 3000, "Please wait..."));
  }
  GraphicRig rig(0, rangeTop());
  saveMode(1);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  EXPECT_FALSE(lastRowShows(rig.m, 500, "Please wait"));
  rig.tick();
  rig.m.press('p');
  EXPECT_FALSE(lastRowShows(rig.m, 500, "Please wait"));
  EXPECT_TRUE(rig.standBy());
  rig.startRecording();
  EXPECT_FALSE(lastRowShows(rig.m, 500, "Please wait"));
  rig.pause();
  rig.exitStandBy();
}

// Keys typed while the meter fails are answered as they come; the one typed
// just before "NO CONNECTION" appears does not answer it.
TEST(GraphicRun, LostMeterWaitsForAKeyTypedOnceItIsTold) {
  GraphicRig rig(0, rangeTop());
  rig.toStandBy();  // the meter sends nothing
  const int last = plotFrame().lastrow;
  auto told = [&] { return rig.m.row(last).find("NO CONNECTION") != std::string::npos; };
  const int64_t start = rig.m.now();
  while (!told()) {
    ASSERT_LT(rig.m.now() - start, 20000) << rig.m.dump();
    rig.m.queueKey('x');
    rig.m.advance(0);
    rig.m.advance(40);
  }
  rig.m.advance(2000);
  EXPECT_TRUE(told());
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
}

// Whole screens against reference pictures: a known survey on the VX57
// edition of each field computer (set FIELDLOGGER_WRITE_PICTURES=1 to write
// them anew).
void comparePicture(const GraphicRig& rig, const std::string& name) {
  const std::string path = std::string(DISPLAY_PICTURES) + "/" + editionName + "_" + name + ".png";
  // With the variable set the picture is written and nothing is compared, so such a run says
  // nothing about the screen.
  if (std::getenv("FIELDLOGGER_WRITE_PICTURES")) {
    ASSERT_TRUE(rig.m.writePng(path));
    return;
  }
  EXPECT_EQ(rig.m.differenceFromPng(path), "") << path;
}

TEST(GraphicRun, KnownSurveyMatchesItsPictures) {
  // The edition with pictures on each field computer (nullptr: none).
  constexpr ComputerTable<const char*> kPictured({
      {ComputerId::Allegro, "VX57alg"},
      {ComputerId::Pro4000, "VX57pro"},
  });
  const char* pictured = onThisComputer(kPictured);
  if (!pictured || std::strcmp(editionName, pictured) != 0)
    GTEST_SKIP() << "pictures of the " << (pictured ? pictured : "no") << " edition";
  GraphicRig rig(-20, 80);
  saveMode(1);
  rig.meterSendsCurrent();
  rig.toStandBy();
  rig.startRecording();
  const float values[] = {12, 18, 25, 31, 44, 60, 71, 95, 66, 40, 22, 9, -4, -15, -30, -8, 5, 14};
  for (int i = 0; i < 40; ++i) {
    rig.current = stringForValue(values[i % 18]);
    rig.tick();
  }
  rig.pause();
  rig.m.advance(500);
  comparePicture(rig, "standby");
  rig.m.press(Key::F4);
  rig.m.type("-50");
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForText("Maximum"));
  comparePicture(rig, "scale");
  rig.m.press(Key::F2);
  rig.m.press(Key::Del);
  ASSERT_TRUE(rig.m.waitForText("(D)elete"));
  comparePicture(rig, "review");
  rig.m.press('e');
  rig.exitStandBy();
}

}  // namespace
