// Logging runs with a GPS receiver on COM2: real receivers' captures played
// into a recording run and read back from the data file, the status cells,
// and receivers that misbehave or go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/nmea_sentence.h"
#include "core/survey_setup.h"
#include "logging_rig.h"
#include "platform/machine/files.h"
#include "records/record_reader.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim/gps_receiver.h"
#include "sim/nmea_capture.h"

namespace {

using sim::GpsReceiver;
using sim::NmeaCapture;
using sim::SentSentence;

const char* const kCaptures[] = {"bu353s4.log", "haicom-305N.log", "mt3339.log", "skytraq-dgps.log",
                                 "ublox-zed-f9p-nmea.log"};

constexpr int64_t kDayMs = 86400000;

// GPS on COM2 at the speed of list index baud (3: 9600), saved as the
// Logger Setup would save it.
void enableGps(int baud = 3) {
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  cfg.baudgps = static_cast<int16_t>(baud);
  inifile(1);
}

void saveSetup(int mode) {
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  readsurvey(0, 1);
}

// Machine time of a time of day stored in a record (the machine starts at
// SimMachine::defaultStart()).
int64_t machineMs(const TimeOfDay& t) {
  const int64_t start = SimMachine::defaultStart() % kDayMs;
  return (t.sinceMidnight() * 10 - start + kDayMs) % kDayMs;
}

struct Event {
  bool gps;  // a GPS group, else a reading
  std::string sentence;
  int64_t ms;
};

// The data file's readings and GPS groups, in file order; no damage.
std::vector<Event> fileEvents(const std::string& bytes) {
  BufferSource source(bytes.data(), bytes.size());
  RecordReader reader(source);
  std::vector<Event> out;
  Item item;
  while (reader.next(item)) {
    EXPECT_NE(item.kind, ItemKind::Damaged) << item.problem << " at " << item.pos;
    if (item.kind == ItemKind::Gps) {
      EXPECT_TRUE(item.gps.stamped) << item.gps.sentence;
      out.push_back({true, item.gps.sentence, machineMs(item.gps.stamp)});
    } else if (item.kind == ItemKind::Reading) {
      out.push_back({false, "", machineMs(item.reading.time)});
    }
  }
  return out;
}

std::vector<SentSentence> ggaSent(const GpsReceiver& rx) {
  std::vector<SentSentence> out;
  for (const SentSentence& s : rx.sent())
    if (s.text.find("GGA") != std::string::npos) out.push_back(s);
  return out;
}

std::vector<std::string> groupsOf(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events)
    if (e.gps) out.push_back(e.sentence);
  return out;
}

GpsReceiver* attachCapture(SimMachine& m, const std::string& name) {
  auto capture = std::make_unique<NmeaCapture>();
  std::string error;
  EXPECT_TRUE(capture->load(std::string(NMEA_CAPTURES) + "/" + name, &error)) << error;
  return m.attach(1, std::make_unique<GpsReceiver>(std::move(capture), "sim:gps:" + name));
}

int64_t recordingMs(const std::string& name) {
  NmeaCapture c;
  c.load(std::string(NMEA_CAPTURES) + "/" + name, nullptr);
  return std::min<int64_t>(c.cycleMs(), 20000);
}

// Auto mode: every GGA sentence received while recording is in the file,
// whole and in order, in a group of its own stamped when the wait for it began.
TEST(GpsRecording, AutoModeStoresEveryGgaSentenceOfRealReceivers) {
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    LoggingRig rig;
    enableGps(4);  // 19200: the RTK receiver's epochs are long
    GpsReceiver* rx = attachCapture(rig.m, name);
    rig.meterSendsPlain();
    const std::string file = rig.createFile();
    rig.logData();
    rig.m.advance(1500);
    const int64_t t0 = rig.m.now();
    rig.startRecording();
    rig.m.advance(recordingMs(name));
    rig.pause();
    const int64_t t1 = rig.m.now();
    rig.exitStandBy();

    const std::vector<Event> events = fileEvents(rig.m.readFile(file));
    const std::vector<std::string> stored = groupsOf(events);
    const std::vector<SentSentence> sent = ggaSent(*rx);
    ASSERT_FALSE(stored.empty());
    auto first = std::find_if(sent.begin(), sent.end(),
                              [&](const SentSentence& s) { return s.text == stored[0]; });
    ASSERT_NE(first, sent.end()) << stored[0];
    for (size_t k = 0; k < stored.size(); ++k) {
      ASSERT_LT(first + static_cast<long>(k), sent.end());
      const SentSentence& s = first[static_cast<long>(k)];
      EXPECT_EQ(stored[k], s.text);
      EXPECT_GE(s.endMs, t0 - 50);
      EXPECT_LE(s.endMs, t1 + 50);
    }
    for (const SentSentence& s : sent) {
      const bool inside = s.endMs > t0 + 300 && s.endMs < t1 - 300;
      if (inside) {
        EXPECT_NE(std::find(stored.begin(), stored.end(), s.text), stored.end()) << s.text;
      }
    }
    std::vector<int64_t> stamps;
    for (const Event& e : events)
      if (e.gps) stamps.push_back(e.ms);
    for (size_t k = 0; k < stamps.size() && first + static_cast<long>(k) < sent.end(); ++k) {
      const SentSentence& s = first[static_cast<long>(k)];
      // The loop serves the receiver between readings: a sentence may wait
      // for a string of the meter (its time-out is 3 ticks).
      EXPECT_LE(stamps[k], s.endMs + 200) << s.text;
      EXPECT_GE(stamps[k], s.startMs - 1500) << s.text;
    }
    EXPECT_GT(rig.readingsIn(file), static_cast<size_t>(recordingMs(name) / 400));
  }
}

// Manual mode keeps the first GGA after each recorded reading and the newest
// before the next one; the trigger is pulled well away from any GGA.
TEST(GpsRecording, ManualModeKeepsTheGroupsThePlacementRulesSay) {
  if (!thisModel().hasStatus)
    GTEST_SKIP() << "the FLO42 string carries digits where the trigger would be";
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    LoggingRig rig;
    enableGps(4);
    saveSetup(2);
    GpsReceiver* rx = attachCapture(rig.m, name);
    int64_t holdFrom = -1, holdUntil = -1;
    rig.meterSends(100, [&](int i) {
      const int64_t now = pc::backend().nowMs();
      const bool held = now >= holdFrom && now < holdUntil;
      return meterString(plainStatus() | (held ? 0x40 : 0), -200 - i % 50, -30);
    });
    const std::string file = rig.createFile();
    rig.logData();
    rig.m.advance(1500);
    rig.startRecording();
    const int64_t t0 = rig.m.now();
    const int64_t until = t0 + recordingMs(name);
    size_t seen = 0;
    int ggas = 0;
    while (rig.m.now() < until) {
      rig.m.advance(50);
      const std::vector<SentSentence> gga = ggaSent(*rx);
      for (; seen < gga.size(); ++seen)
        if (gga[seen].endMs > t0 && ++ggas % 3 == 0) {  // a pull after every third GGA
          holdFrom = gga[seen].endMs + 300;
          holdUntil = holdFrom + 250;
        }
    }
    rig.pause();
    rig.exitStandBy();

    // The placement rules over what happened while recording, in time order.
    const std::vector<Event> events = fileEvents(rig.m.readFile(file));
    std::vector<Event> timeline;
    for (const Event& e : events)
      if (!e.gps) timeline.push_back(e);
    ASSERT_GE(timeline.size(), 3u);
    for (const SentSentence& s : ggaSent(*rx))
      if (s.endMs > t0 + 100 && s.endMs < until) timeline.push_back({true, s.text, s.endMs});
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const Event& a, const Event& b) { return a.ms < b.ms; });
    std::vector<std::string> want;
    int state = -1;
    bool lastIsGroup = false;
    for (const Event& e : timeline) {
      if (!e.gps) {
        if (state != -1) state = 1;
        lastIsGroup = false;
        continue;
      }
      if (state == 0 && lastIsGroup)
        want.back() = e.sentence;
      else
        want.push_back(e.sentence);
      state = state == 1 ? 2 : 0;
      lastIsGroup = true;
    }
    EXPECT_EQ(groupsOf(events), want);
  }
}

// A receiver on a scripted line, the logging screen's status row.
struct ScriptedGps {
  LoggingRig rig;
  ScriptedLine* gps = nullptr;
  std::string file;

  explicit ScriptedGps(bool recording) {
    enableGps();
    gps = rig.m.attach(1, std::make_unique<ScriptedLine>("gps"));
    rig.meterSendsPlain();
    file = rig.createFile();
    rig.logData();
    if (recording) rig.startRecording();
  }
  // Frame row 11: fix, marker, "#" and count, PDOP, satellites.
  std::string cell(int col, int len) const { return rig.m.frameText(11, col, len); }
  void say(const std::string& bytes, int64_t settleMs = 200) {
    gps->send(bytes);
    rig.m.advance(settleMs);
  }
  std::vector<std::string> stored() {
    rig.pauseAndExit();
    return groupsOf(fileEvents(rig.m.readFile(file)));
  }
};

const char kGga8[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

TEST(GpsCells, ShowWhatTheLastSentencesSaid) {
  ScriptedGps g(false);
  EXPECT_EQ(g.cell(4, 4), "GPS\xDC");
  EXPECT_EQ(g.cell(15, 4), "PN/A");
  EXPECT_EQ(g.cell(21, 2), "S0");
  g.say(std::string(kGga8) + "\r\n");
  EXPECT_EQ(g.cell(3, 1), "A");
  EXPECT_EQ(g.cell(7, 1), "\xDC");  // the marker turns at every GGA
  EXPECT_EQ(g.cell(22, 2), "8 ");
  EXPECT_EQ(g.cell(16, 4), " N/A");                          // no GSA yet
  EXPECT_EQ(g.cell(9, 5), "0    ");                          // Stand-by: nothing stored
  g.say("$GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99*30\r\n");  // no fix
  EXPECT_EQ(g.cell(16, 6), "100.0S");
  g.say("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n");
  EXPECT_EQ(g.cell(16, 6), "2.5  S");  // nothing left of the longer value
  g.say("$GPGGA,123520,4807.038,N,01131.000,E,2,07,0.9,545.4,M,46.9,M,,*45\r\n");
  EXPECT_EQ(g.cell(3, 1), "D");
  EXPECT_EQ(g.cell(7, 1), "\xDF");
  EXPECT_EQ(g.cell(22, 2), "7 ");
  EXPECT_EQ(g.cell(16, 4), "2.5 ");  // a GSA was seen: the PDOP stays
  g.say("$GPGGA,123521,4807.038,N,01131.000,E,,,0.9,545.4,M,46.9,M,,*76\r\n");
  EXPECT_EQ(g.cell(3, 1), "D");
  EXPECT_EQ(g.cell(22, 2), "0 ");
  EXPECT_EQ(g.cell(16, 4), " N/A");  // no satellites
  g.say("$GPGSA,A,3,04,05*39\r\n");  // too short: changes no cell
  EXPECT_EQ(g.cell(16, 4), " N/A");
  g.say("$GPGGA,123522,4807.038,N*47\r\n");  // no satellites column
  EXPECT_EQ(g.cell(22, 2), " 0");
  EXPECT_EQ(g.cell(3, 1), "D");  // no fix column: the letter stays
  g.say("$GPGSA,A,3,04,05,,09,12,,,24,,,,,123456.0,1.3,2.1*39\r\n");
  EXPECT_EQ(g.cell(16, 5), "*****");  // never over the "S"
  EXPECT_EQ(g.cell(21, 1), "S");
  g.rig.m.advance(2000);  // the receiver falls silent
  EXPECT_EQ(g.cell(22, 2), "0 ");
  EXPECT_EQ(g.cell(16, 4), "N/A ");
  g.rig.exitStandBy();
}

TEST(GpsCells, RecordingCountsTheStoredGroups) {
  ScriptedGps g(true);
  g.say(std::string(kGga8) + "\r\n");
  g.say(std::string(kGga8) + "\r\n");
  EXPECT_EQ(g.cell(8, 6), "#2    ");
  EXPECT_EQ(g.stored(), (std::vector<std::string>{kGga8, kGga8}));
}

// Noise, a "$" inside a sentence, a sentence too long, one split across
// reads and one ended by a bare line feed: the file holds what was meant.
TEST(GpsRecording, ImperfectInputIsStoredAsItShouldBe) {
  ScriptedGps g(true);
  const std::string longOne = "$GPGGA," + std::string(250, '7');
  g.say("\x01\xFE garbage ,GGA,\r\n");                  // before any "$": ignored
  g.say("$GPGSV,3,1,1$GPGGA,1,2,3,4,5,1,09,,*00\r\n");  // restarts at the second "$"
  g.say(longOne + "*11\r\n");                           // cut to 197 characters
  g.gps->sendAfter(0, "$GPGGA,123519,4807.038,N,011");  // split across reads,
  g.gps->sendAfter(300, "31.000,E,1,08,0.9,545.4,M,");  // with pauses between
  g.gps->sendAfter(600, "46.9,M,,*47\r\n");
  g.rig.m.advance(1000);
  g.say("$GPGGA,1,2,3,4,5,1,09,,*0A\n");  // a bare line feed
  EXPECT_EQ(g.stored(),
            (std::vector<std::string>{"$GPGGA,1,2,3,4,5,1,09,,*00", longOne.substr(0, 197), kGga8,
                                      "$GPGGA,1,2,3,4,5,1,09,,*0A"}));
}

// A receiver at the wrong speed: bytes that never make a sentence, all the
// time. Readings are taken as without it, and the cells say there is no GPS.
TEST(GpsRecording, NoiseWithoutEndKeepsNoReadingWaiting) {
  ScriptedGps g(true);
  g.gps->every(5, [](int i) { return std::string(8, static_cast<char>(0x80 + i % 64)) + "$x"; });
  const size_t before = g.rig.readingsIn(g.file);
  g.rig.m.advance(10000);
  const size_t taken = g.rig.readingsIn(g.file) - before;
  EXPECT_GE(taken, 30u);  // as many as without a receiver
  EXPECT_EQ(g.cell(22, 2), "0 ");
  EXPECT_EQ(g.cell(16, 4), "N/A ");
  EXPECT_TRUE(g.stored().empty());
}

// A line that can be pulled out: once unplugged it delivers nothing until it
// is plugged in and the port opened again (a USB receiver comes back as a
// new device).
class PluggableLine : public ScriptedLine {
 public:
  using ScriptedLine::ScriptedLine;
  void unplug() { plugged_ = live_ = false; }
  void plug() { plugged_ = true; }
  void open(const pc::LineSettings& line) override {
    ScriptedLine::open(line);
    live_ = plugged_;
  }
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override {
    size_t got = ScriptedLine::read(buf, n, nowMs);
    return live_ ? got : 0;
  }

 private:
  bool plugged_ = true;
  bool live_ = true;
};

std::string ggaAt(int second) {
  char body[96];
  std::snprintf(body, sizeof body, "GPGGA,%06d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                second);
  return nmeaWithChecksum(body);
}

TEST(GpsRecording, AnUnpluggedReceiverNeverStopsTheReadings) {
  LoggingRig rig;
  enableGps();
  auto* line = rig.m.attach(1, std::make_unique<PluggableLine>("gps"));
  line->every(1000, [](int i) { return ggaAt(100000 + i) + "\r\n"; });
  rig.meterSendsPlain();
  const std::string file = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(5000);
  auto groups = [&] { return groupsOf(fileEvents(rig.m.readFile(file))).size(); };
  const size_t before = groups();
  EXPECT_GE(before, 4u);

  line->unplug();
  const size_t readings = rig.readingsIn(file);
  rig.m.advance(12000);
  EXPECT_GE(rig.readingsIn(file), readings + 36);  // as many as without a receiver
  EXPECT_EQ(groups(), before);
  EXPECT_EQ(rig.m.frameText(11, 22, 2), "0 ");
  EXPECT_EQ(rig.m.frameText(11, 16, 4), "N/A ");

  line->plug();
  rig.m.advance(8000);  // heard again once the port is opened anew
  EXPECT_GE(groups(), before + 2);
  EXPECT_EQ(rig.m.frameText(11, 22, 2), "8 ");
  rig.pauseAndExit();
}

// Manual mode before the first trigger: only GPS groups are written. A disk
// that refuses one ends the run as a full disk does, with whole records.
TEST(GpsRecording, ARefusedGpsGroupEndsTheRunAsAFullDiskDoes) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "no Manual mode on this meter";
  LoggingRig rig;
  enableGps();
  saveSetup(2);
  auto* gps = rig.m.attach(1, std::make_unique<ScriptedLine>("gps"));
  gps->every(1000, [](int i) { return ggaAt(100000 + i) + "\r\n"; });
  rig.meterSendsPlain();
  const std::string file = rig.createFile();
  rig.logData();
  rig.startRecording();
  rig.m.advance(2500);
  EXPECT_EQ(groupsOf(fileEvents(rig.m.readFile(file))).size(), 1u);  // the newest kept
  pc::setWritesFail(true);
  ASSERT_TRUE(rig.m.waitForText("OUT OF DISK SPACE", 3000));
  rig.m.press(' ');
  ASSERT_TRUE(rig.m.waitForText("Acquiring Data"));
  pc::setWritesFail(false);
  EXPECT_EQ(rig.m.readFile(file).size() % 22, 0u);
  EXPECT_EQ(groupsOf(fileEvents(rig.m.readFile(file))).size(), 1u);
}

// A wait that spans midnight, when the tick count starts again, still ends.
TEST(GpsCells, SilenceAcrossMidnightIsShown) {
  LoggingRig rig(SimMachine::localMs(2026, 3, 5, 23, 59, 58));
  enableGps();
  auto* gps = rig.m.attach(1, std::make_unique<ScriptedLine>("gps"));
  rig.meterSendsPlain();
  rig.m.start();
  rig.m.waitForText("Monitoring");
  rig.m.press(Key::Enter);
  rig.m.waitForText("PN/A");
  gps->send(ggaAt(235958) + "\r\n$GPGGA,2359");  // and then nothing more
  rig.m.advance(500);
  EXPECT_EQ(rig.m.frameText(11, 22, 2), "8 ");
  rig.m.advance(2500);  // past midnight
  EXPECT_EQ(rig.m.frameText(11, 22, 2), "0 ");
  EXPECT_EQ(rig.m.frameText(11, 16, 4), "N/A ");
}

}  // namespace
