// Whole surveys on the simulated meter and the simulated GPS receiver, in
// each logging mode: three lines, each begun with New Line as proposed,
// walked back from the last (Alternate) or from the same start (One Way),
// then exported in the survey's UTM zone. The lines lie the line increment
// apart over the same stretch, and the meter's buried pipe shows at the same
// place on each, found from the exported positions alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "export_run.h"
#include "logging_rig.h"
#include "options.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim/gps_receiver.h"
#include "sim/meter.h"
#include "tools/export_in_memory.h"

namespace {

// vxexport --crs utm of a data file made on the machine: its CSV.
std::string exportUtm(const LoggingRig& rig, const std::string& name) {
  char dir[] = "/tmp/survey-map-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/" + name;
  const std::string bytes = rig.m.readFile(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const InMemoryExport r = exportInMemory(exportOptions({"--crs", "utm", path}));
  std::remove(path.c_str());
  rmdir(dir);
  EXPECT_EQ(r.status, 0) << r.messages;
  return r.out;
}

// Each line of an export: where it lies across the survey, the stretch it
// covers along it, and where along it its strongest anomaly is.
struct Line {
  double across = 0, first = 1e300, last = -1e300, peakAt = 0;
  int readings = 0;
};
std::map<int, Line> linesOf(const std::string& csv, bool eastWest) {
  std::istringstream in(csv);
  std::string l;
  std::getline(in, l);
  const std::vector<std::string> head = csvFields(l);
  auto col = [&](const std::string& n) {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == n) return i;
    ADD_FAILURE() << n;
    return size_t{0};
  };
  const size_t line = col("line_no"), kind = col("kind");
  const size_t along = col(eastWest ? "easting" : "northing");
  const size_t across = col(eastWest ? "northing" : "easting");
  std::vector<std::vector<std::string>> rows;
  while (std::getline(in, l)) {
    std::vector<std::string> r = csvFields(l);
    if (r[kind] == "reading" && !r[along].empty()) rows.push_back(r);
  }
  size_t value = 0;  // the first channel with values
  for (size_t c = col("time") + 1; c < col("dipole") && value == 0; ++c)
    for (const auto& r : rows)
      if (!r[c].empty()) value = c;
  EXPECT_NE(value, 0u);
  std::map<int, Line> lines;
  std::map<int, double> sum;
  for (const auto& r : rows) {
    if (r[value].empty()) continue;
    Line& s = lines[std::atoi(r[line].c_str())];
    const double a = std::stod(r[along]);
    s.first = std::min(s.first, a);
    s.last = std::max(s.last, a);
    s.across += std::stod(r[across]);
    sum[std::atoi(r[line].c_str())] += std::stod(r[value]);
    ++s.readings;
  }
  std::map<int, double> peak;
  for (const auto& r : rows) {
    if (r[value].empty()) continue;
    const int n = std::atoi(r[line].c_str());
    Line& s = lines[n];
    const double d = std::fabs(std::stod(r[value]) - sum[n] / s.readings);
    if (!peak.count(n) || d > peak[n]) {
      peak[n] = d;
      s.peakAt = std::stod(r[along]);
    }
  }
  for (auto& [n, s] : lines) s.across /= s.readings;
  return lines;
}

struct Survey {
  const char* what;
  int mode;      // 0 Auto, 1 Wheel, 2 Manual
  int sequence;  // 0 Alternate, 1 One Way
  int direction;
  float start;  // the first line's start station
  int metres;   // how far each line goes
};

// Each line crosses the pipe at 60 m of the axis; lines lie 5 m apart, and
// the logger waits in Stand-by between them longer than vxexport bridges
// between fixes, so that no position comes from the line before.
void walkSurvey(const Survey& s) {
  SCOPED_TRACE(s.what);
  if (s.mode == 2 && !thisModel().hasStatus) GTEST_SKIP() << "no trigger on this meter";
  LoggingRig rig;
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  cfg.baudgps = 3;  // 9600
  inifile(1);
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(s.mode);
  survey.lineInc = 5.0f;
  survey.sequence = static_cast<int16_t>(s.sequence);
  survey.lineDir = static_cast<int16_t>(s.direction);
  survey.startStation = s.start;
  survey.stationInc = s.mode == 1 ? survey.wheelInc : 1.0f;
  readsurvey(0, 1);
  sim::MeterOptions meterOptions;
  meterOptions.autowheel = s.mode == 1;
  auto* meter = rig.m.attach(0, std::make_unique<sim::SimulatedMeter>(meterOptions));
  rig.meter = nullptr;  // the scripted line is gone
  std::string error;
  rig.m.attach(1, sim::makeGpsReceiver("sim:gps", &error));
  const std::string name = rig.createFile();
  rig.logData();
  for (int line = 0; line < 3; ++line) {
    if (line > 0) {
      rig.m.press(Key::F1);
      ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
      rig.m.advance(6000);  // the operator waits while the menu is open
      rig.m.press(Key::F1);
      ASSERT_TRUE(rig.m.waitForText("STAND BY"));
    }
    rig.startRecording();
    if (s.mode == 0) {
      rig.m.advance(s.metres * 200 + 100);  // 5 readings a second, a station each
    } else if (s.mode == 1) {
      rig.m.advance(s.metres * 1000 + 100);  // the wheel at 1 m/s
    } else {
      for (int i = 0; i < s.metres; ++i) {  // a station every 1.2 s
        meter->pullTrigger();
        rig.m.advance(1200);
      }
    }
    rig.pause();
  }
  rig.exitStandBy();

  const bool eastWest = s.direction == 0 || s.direction == 3;
  const std::map<int, Line> lines = linesOf(exportUtm(rig, name), eastWest);
  ASSERT_EQ(lines.size(), 3u);
  // A reading at a line's end may be placed at the nearest fix, up to a
  // second's walk away (5 m in Auto mode, at a station a reading).
  const double slack = (s.mode == 0 ? 5.0 : 1.0) + 1.0;
  const bool growing = s.direction >= 2;  // stations grow north or east
  const Line& first = lines.at(1);
  for (const auto& [n, l] : lines) {
    SCOPED_TRACE("line " + std::to_string(n));
    EXPECT_GE(l.readings, s.mode == 1 ? 4 * s.metres : s.metres - 2);
    // The line increment to the side (grid north is not quite true north
    // off the zone's central meridian: a metre's lean over the survey).
    EXPECT_NEAR(std::fabs(l.across - first.across), 5.0 * (n - 1), 1.0);
    // Over the same stretch, the pipe at the same place, 60 m along the
    // axis: that far from where the start station lies.
    EXPECT_NEAR(l.first, first.first, slack);
    EXPECT_NEAR(l.last, first.last, slack);
    EXPECT_NEAR(l.peakAt, first.peakAt, 2.0) << "the first line's is at " << first.peakAt;
    EXPECT_NEAR(std::fabs(l.peakAt - (growing ? l.first : l.last)), 60.0 - s.start, slack);
  }
}

TEST(SurveyMap, AutoLinesWalkedBackLineUp) {
  walkSurvey({"Auto, Alternate, East", 0, 0, 3, 35.0f, 50});
}

TEST(SurveyMap, WheelLinesWalkedOneWayNorthLineUp) {
  walkSurvey({"Wheel, One Way, North", 1, 1, 2, 50.0f, 20});
}

TEST(SurveyMap, ManualLinesWalkedBackLineUp) {
  walkSurvey({"Manual, Alternate, West", 2, 0, 0, 50.0f, 20});
}

}  // namespace
