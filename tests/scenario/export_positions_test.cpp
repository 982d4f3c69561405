// Surveys recorded by the logger on the simulated meter and receiver, the
// receiver at a slow line speed and a fast one, lines walked east, north
// and back (New Line between them), then exported: every reading placed
// on its own line, none pulled towards the next one, and none left without
// a position but at the very ends of a line.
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
#include "tools/export_in_memory.h"

namespace {

// Three lines of the survey setup's direction, walked back and forth, the
// receiver on a line of `baudIndex` (Logger Setup's list: 0 1200 .. 4
// 19200); the CSV of the file in its UTM zone.
std::string recordAndExport(int baudIndex, int direction, std::string* messages) {
  LoggingRig rig;
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  cfg.baudgps = static_cast<int16_t>(baudIndex);
  inifile(1);
  survey.lineInc = 5.0f;
  survey.sequence = 0;  // Alternate
  survey.lineDir = static_cast<int16_t>(direction);
  readsurvey(0, 1);
  rig.m.attach(0, std::make_unique<sim::SimulatedMeter>());
  rig.meter = nullptr;
  std::string error;
  rig.m.attach(1, sim::makeGpsReceiver("sim:gps", &error));
  const std::string name = rig.createFile();
  rig.logData();
  for (int line = 0; line < 3; ++line) {
    if (line > 0) {
      rig.m.press(Key::F1);
      EXPECT_TRUE(rig.m.waitForText("New Line Menu"));
      rig.m.press(Key::F1);
      EXPECT_TRUE(rig.m.waitForText("STAND BY"));
      // In Stand-by the operator goes to the new line's start, as in the
      // field: recording at once would store the receiver's fix of a
      // moment before, on the line before.
      rig.m.advance(3000);
    }
    rig.startRecording();
    rig.m.advance(20000);
    rig.pause();
  }
  rig.exitStandBy();

  char dir[] = "/tmp/export-positions-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/" + name;
  const std::string bytes = rig.m.readFile(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const InMemoryExport r = exportInMemory(exportOptions({"--crs", "utm", path}));
  EXPECT_EQ(r.status, 0);
  *messages = r.messages;
  std::remove(path.c_str());
  rmdir(dir);
  return r.out;
}

TEST(ExportPositions, EveryReadingOnItsOwnLineAtEverySpeed) {
  if (thisModel().id != ModelId::VX57) GTEST_SKIP() << "positions do not depend on the meter";
  const struct {
    int baud, direction;
  } runs[] = {{0, 3}, {1, 2}, {3, 0}};  // 1200 baud east, 2400 north, 9600 west
  for (const auto& run : runs) {
    SCOPED_TRACE("baud index " + std::to_string(run.baud) + ", direction " +
                 std::to_string(run.direction));
    std::string messages;
    std::istringstream csv(recordAndExport(run.baud, run.direction, &messages));
    std::string l;
    std::getline(csv, l);
    const std::vector<std::string> head = csvFields(l);
    auto col = [&](const std::string& n) {
      for (size_t i = 0; i < head.size(); ++i)
        if (head[i] == n) return i;
      ADD_FAILURE() << n;
      return size_t{0};
    };
    const size_t kind = col("kind"), line = col("line_no"), time = col("time"),
                 east = col("easting"), north = col("northing"), how = col("position");
    struct Reading {
      double t, x, y;
      bool placed;
      std::string how;
    };
    std::map<int, std::vector<Reading>> lines;
    while (std::getline(csv, l)) {
      const std::vector<std::string> r = csvFields(l);
      if (r[kind] != "reading") continue;
      const std::string& hms = r[time];
      const double t = std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 +
                       std::stod(hms.substr(6));
      const bool placed = !r[east].empty();
      lines[std::atoi(r[line].c_str())].push_back(
          {t, placed ? std::stod(r[east]) : 0, placed ? std::stod(r[north]) : 0, placed, r[how]});
    }
    ASSERT_EQ(lines.size(), 3u) << messages;
    for (const auto& [number, readings] : lines) {
      SCOPED_TRACE("line " + std::to_string(number));
      ASSERT_GT(readings.size(), 80u);
      // The line through the placed readings (least squares, in the
      // direction of walking), then each reading's distance from it.
      double sx = 0, sy = 0, n = 0;
      for (const Reading& r : readings)
        if (r.placed) sx += r.x, sy += r.y, ++n;
      const double mx = sx / n, my = sy / n;
      double sxx = 0, syy = 0, sxy = 0;
      for (const Reading& r : readings)
        if (r.placed) {
          sxx += (r.x - mx) * (r.x - mx);
          syy += (r.y - my) * (r.y - my);
          sxy += (r.x - mx) * (r.y - my);
        }
      const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
      int off = 0, unplaced = 0, interpolated = 0;
      double worst = 0;
      for (const Reading& r : readings) {
        if (!r.placed) {
          // Only more than a second beyond the line's first or last fix,
          // which at 1200 baud come 1.7 s apart.
          EXPECT_TRUE(r.t - readings.front().t < 2.0 || readings.back().t - r.t < 2.0) << r.t;
          ++unplaced;
          continue;
        }
        const double d = std::fabs(-(r.x - mx) * std::sin(angle) + (r.y - my) * std::cos(angle));
        worst = std::max(worst, d);
        off += d > 0.2;
        interpolated += r.how == "interpolated";
      }
      EXPECT_EQ(off, 0) << "worst " << worst << " m off the line";
      EXPECT_LE(unplaced, 20);
      EXPECT_GT(interpolated, static_cast<int>(readings.size()) * 9 / 10);
    }
  }
}

}  // namespace
