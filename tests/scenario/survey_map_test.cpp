// A whole survey on the simulated meter and the simulated GPS receiver:
// three lines, each begun with New Line and walked back from the last
// (Alternate), then exported in the survey's UTM zone. The lines lie the
// line increment apart, and the meter's buried pipes cross them all at the
// same easting, so that a map shows them as straight anomalies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger_settings.h"
#include "core/survey_setup.h"
#include "export_run.h"
#include "logging_rig.h"
#include "options.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim/gps_receiver.h"
#include "sim/meter.h"

namespace {

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line)
    if (c == ',')
      out.emplace_back();
    else
      out.back().push_back(c);
  return out;
}

TEST(SurveyMap, LinesLieApartAndThePipesCrossThemAtOnePlace) {
  LoggingRig rig;
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  cfg.baudgps = 3;  // 9600
  inifile(1);
  survey.lineInc = 10.0f;
  survey.sequence = 0;  // Alternate
  survey.lineDir = 3;   // East
  readsurvey(0, 1);
  rig.m.attach(0, std::make_unique<sim::SimulatedMeter>());
  rig.meter = nullptr;  // the scripted line is gone
  std::string error;
  rig.m.attach(1, sim::makeGpsReceiver("sim:gps", &error));
  const std::string name = rig.createFile();
  rig.logData();
  for (int line = 0; line < 3; ++line) {
    if (line > 0) {
      rig.m.press(Key::F1);
      ASSERT_TRUE(rig.m.waitForText("New Line Menu"));
      rig.m.press(Key::F1);
      ASSERT_TRUE(rig.m.waitForText("STAND BY"));
    }
    rig.startRecording();
    rig.m.advance(50000);
    rig.pause();
  }
  rig.exitStandBy();

  char dir[] = "/tmp/survey-map-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/" + name;
  const std::string bytes = rig.m.readFile(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const char* argv[] = {"vxexport", "--crs", "utm", path.c_str()};
  Options o;
  ASSERT_EQ(parseOptions(4, argv, o, &error), Parsed::Run) << error;
  char *out = nullptr, *msg = nullptr;
  size_t outLen = 0, msgLen = 0;
  std::FILE* outF = open_memstream(&out, &outLen);
  std::FILE* msgF = open_memstream(&msg, &msgLen);
  bool failed = false;
  const int status = runExport(o, outF, msgF, false, &failed);
  std::fclose(outF);
  std::fclose(msgF);
  const std::string csv(out, outLen), messages(msg, msgLen);
  std::free(out);
  std::free(msg);
  std::remove(path.c_str());
  rmdir(dir);
  ASSERT_EQ(status, 0) << messages;

  // Each line's northing, and the easting of its strongest anomaly.
  std::istringstream lines(csv);
  std::string l;
  std::getline(lines, l);
  const std::vector<std::string> head = fields(l);
  auto col = [&](const std::string& n) {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == n) return i;
    ADD_FAILURE() << n;
    return size_t{0};
  };
  const size_t line = col("line_no"), east = col("easting"), north = col("northing"),
               kind = col("kind");
  size_t value = 0;  // the first channel with values
  std::vector<std::vector<std::string>> all;
  while (std::getline(lines, l)) all.push_back(fields(l));
  for (size_t c = col("time") + 1; c < col("dipole") && value == 0; ++c)
    for (const auto& r : all)
      if (r[kind] == "reading" && !r[c].empty()) value = c;
  ASSERT_NE(value, 0u);
  struct Line {
    double north = 0, peakEast = 0, peak = -1, sum = 0;
    int n = 0;
  };
  std::map<int, Line> byLine;
  std::vector<std::vector<std::string>> rows;
  for (const std::vector<std::string>& r : all) {
    if (r[kind] != "reading" || r[east].empty() || r[value].empty()) continue;
    rows.push_back(r);
    Line& s = byLine[std::atoi(r[line].c_str())];
    s.sum += std::stod(r[value]);
    s.north += std::stod(r[north]);
    ++s.n;
  }
  ASSERT_EQ(byLine.size(), 3u) << messages;
  for (const auto& r : rows) {
    Line& s = byLine[std::atoi(r[line].c_str())];
    const double d = std::fabs(std::stod(r[value]) - s.sum / s.n);
    if (d > s.peak) {
      s.peak = d;
      s.peakEast = std::stod(r[east]);
    }
  }
  const Line& first = byLine[1];
  EXPECT_GT(first.n, 150);
  for (int n = 2; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const Line& s = byLine[n];
    EXPECT_GT(s.n, 150);
    // Grid north is not true north off the zone's central meridian: the
    // lines, walked along true east, lean a little in the grid.
    EXPECT_NEAR(s.north / s.n - first.north / first.n, 10.0 * (n - 1), 1.0);
    // Pipes lie 40 m apart: the anomalies agree modulo 40 m.
    double d = std::fmod(s.peakEast - first.peakEast, 40.0);
    if (d > 20) d -= 40;
    if (d < -20) d += 40;
    EXPECT_NEAR(d, 0.0, 2.0) << s.peakEast << " and " << first.peakEast;
  }
}

}  // namespace
