// vxexport over data files made by the logger's own record formatters, for the
// model of each edition: the columns and values of the CSV, positions from
// the GPS groups (before the first fix, between fixes, across a gap, over
// midnight), damage reported by record and skipped.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "column_table.h"
#include "columns.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/reading_decode.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "data_file_builder.h"
#include "export_run.h"
#include "options.h"
#include "output_file.h"
#include "records/record_format.h"
#include "scenario/logging_rig.h"
#include "tools/export_in_memory.h"

namespace {

// Six decimals of a minute, as the positions these tests expect were worked out.
std::string gga(int h, int m, int s, double lat, double lon, int quality = 1) {
  return ggaSentence(h, m, s, lat, lon, quality, 6);
}

pc::date march(int day) {
  return dayOf(2026, 3, day);
}

// A file whose lines are L7, walked North from station 100 by 2.5.
DataFileBuilder fileImage(bool gps = true) {
  DataFileBuilder f(gps);
  std::strcpy(survey.surLine, "L7");
  survey.startStation = 100.0f;
  survey.stationInc = 2.5f;
  survey.lineDir = 2;
  return f;
}

struct Result {
  int status = -1;
  std::vector<std::vector<std::string>> rows;  // CSV rows, the header first
  std::string text, messages;
  // The value of column `name` in CSV row i (1 = the first after the header).
  std::string at(size_t i, const std::string& name) const {
    const auto& h = rows.at(0);
    for (size_t c = 0; c < h.size(); ++c)
      if (h[c] == name) return rows.at(i).at(c);
    ADD_FAILURE() << "no column " << name;
    return "";
  }
};

// One CSV line into its fields (RFC 4180: "" inside quotes is a quote).
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
      out.back().push_back(line[++i]);
    else if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

// The coordinates and properties of each feature of a GeoJSON text (one
// feature a line, as vxexport writes them), each property as its CSV field
// would read: null empty, true 1, false 0, a string unescaped.
struct Feature {
  std::string longitude, latitude;
  std::vector<std::pair<std::string, std::string>> properties;
};
std::vector<Feature> features(const std::string& text) {
  std::vector<Feature> out;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    const size_t at = l.find("\"coordinates\":[");
    if (at == std::string::npos) continue;
    Feature f;
    size_t i = at + 15;
    const size_t comma = l.find(',', i), close = l.find(']', i);
    f.longitude = l.substr(i, comma - i);
    f.latitude = l.substr(comma + 1, close - comma - 1);
    i = l.find("\"properties\":{", close) + 14;
    auto string = [&](std::string* s) {
      ++i;  // the opening quote
      for (; l[i] != '"'; ++i) s->push_back(l[i] == '\\' ? l[++i] : l[i]);
      ++i;
    };
    while (l[i] != '}') {
      std::string key, value;
      string(&key);
      ++i;  // the colon
      if (l[i] == '"') {
        string(&value);
      } else {
        const size_t end = l.find_first_of(",}", i);
        value = l.substr(i, end - i);
        i = end;
        value = value == "null" ? "" : value == "true" ? "1" : value == "false" ? "0" : value;
      }
      f.properties.emplace_back(key, value);
      if (l[i] == ',') ++i;
    }
    out.push_back(f);
  }
  return out;
}

Result run(const std::string& bytes, std::vector<std::string> args = {}) {
  char dir[] = "/tmp/vxexport-test-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/030509A.R57";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  args.push_back(path);
  const InMemoryExport run = exportInMemory(exportOptions(args));
  Result r;
  r.status = run.status;
  r.text = run.out;
  r.messages = run.messages;
  std::remove(path.c_str());
  rmdir(dir);
  std::istringstream lines(r.text);
  for (std::string l; std::getline(lines, l);) r.rows.push_back(split(l));
  return r;
}

TEST(VxExport, CsvColumnsAndValuesOfTheModel) {
  SimMachine m;
  DataFileBuilder img = fileImage(false);
  img.line(march(5), timeOfDay(9, 41, 30, 7));
  const std::string rr = meterString(plainStatus(), -123, -45);
  const std::string stored = rr.substr(0, rr.size() - 2);
  img.reading(stored, timeOfDay(9, 42, 0, 50));
  img.reading(stored, timeOfDay(9, 42, 1, 0));
  img.comment("Pipe, 2", timeOfDay(9, 42, 1, 20));
  img.station(40.0f, timeOfDay(9, 42, 2, 0));
  img.reading(stored, timeOfDay(9, 42, 3, 0));
  const Result r = run(img.bytes);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "");
  ASSERT_EQ(r.rows.size(), 6u) << r.text;

  // A column for each channel of the model, named from the model table.
  const MeterModel& model = thisModel();
  for (const Channel& c : model.channels) {
    if (!c.quantity) continue;
    EXPECT_NE(std::find(r.rows[0].begin(), r.rows[0].end(), channelName(c)), r.rows[0].end())
        << channelName(c);
  }
  EXPECT_EQ(r.at(1, "kind"), "reading");
  EXPECT_EQ(r.at(1, "line"), "L7");
  EXPECT_EQ(r.at(1, "direction"), "N");
  EXPECT_EQ(r.at(1, "date"), "2026-03-05");
  EXPECT_EQ(r.at(1, "time"), "09:42:00.50");
  EXPECT_EQ(r.at(1, "station"), "100");
  EXPECT_EQ(r.at(2, "station"), "102.5");
  EXPECT_EQ(r.at(1, "place"), "1");

  // The values as the logger decodes and shows them.
  std::string text = stored;
  const DecodedReading d = decodeReading(text.c_str(), model, {survey.component, false});
  for (int slot = 0; slot < 6; ++slot) {
    const Channel& c = model.channels[slot];
    if (!c.quantity) continue;
    const std::string v = r.at(1, channelName(c));
    if (!d.ncivh[slot]) {
      EXPECT_EQ(v, "") << channelName(c);
      continue;
    }
    char shown[32], exported[32];
    std::snprintf(shown, sizeof shown, "%.2f", d.civh[slot]);
    std::snprintf(exported, sizeof exported, "%.2f", std::stod(v));
    EXPECT_STREQ(exported, shown) << channelName(c);
    EXPECT_NEAR(std::stod(v), d.civh[slot], std::fabs(d.civh[slot]) * 1e-6) << channelName(c);
  }
  EXPECT_EQ(r.at(1, "dipole"), std::string(1, d.dip));
  EXPECT_EQ(r.at(1, "gain"), std::to_string(d.gain));
  EXPECT_EQ(r.at(1, "marker"), model.hasStatus ? "0" : "");

  EXPECT_EQ(r.at(3, "kind"), "comment");
  EXPECT_EQ(r.at(3, "comment"), "Pipe, 2");
  EXPECT_EQ(r.at(3, "station"), "102.5");
  EXPECT_EQ(r.at(4, "kind"), "station");
  EXPECT_EQ(r.at(4, "station"), "40");
  EXPECT_EQ(r.at(5, "station"), "40");
  EXPECT_EQ(r.at(1, "latitude"), "");  // no GPS in this file
}

// The CSV and the GeoJSON of one file hold the same columns and values:
// latitude and longitude as the GeoJSON's geometry, every other column as a
// property, an empty field as null. Texts with characters each format must
// quote (a line direction that is a quote, a comment with a comma and a
// backslash) and rows of every kind.
TEST(VxExport, CsvAndGeoJsonHoldTheSameColumnsAndValues) {
  SimMachine m;
  DataFileBuilder img = fileImage();
  const size_t line = img.bytes.size();
  img.line(march(5), timeOfDay(10, 0, 0));
  img.bytes[line + 2 * kRecordLength + 1] = '"';  // the direction of the "A" record
  const std::string rr = meterString(plainStatus(), -100);
  const std::string s = rr.substr(0, rr.find('\r'));
  img.gps(gga(9, 0, 10, 51.0, 7.0), timeOfDay(10, 0, 10, 0));
  img.reading(s, timeOfDay(10, 0, 10, 50));
  img.comment("a,\"b\" \\ c", timeOfDay(10, 0, 11, 0));
  img.station(40.0f, timeOfDay(10, 0, 11, 50));
  img.gps(gga(9, 0, 12, 51.0002, 7.0004), timeOfDay(10, 0, 12, 0));
  img.reading(s, timeOfDay(10, 0, 12, 0));
  img.reading(s, timeOfDay(10, 0, 30, 0));  // far from any fix: no position
  const Result csv = run(img.bytes);
  const Result geo = run(img.bytes, {"-f", "geojson"});
  ASSERT_EQ(csv.status, 0) << csv.messages;
  ASSERT_EQ(geo.status, 0) << geo.messages;
  ASSERT_EQ(csv.rows.size(), 6u) << csv.text;
  EXPECT_EQ(csv.at(1, "direction"), "\"");
  EXPECT_EQ(csv.at(2, "comment"), "a,\"b\" \\ c");
  EXPECT_EQ(csv.at(1, "comment"), "");  // a reading has none

  std::vector<Feature> placed = features(geo.text);
  ASSERT_EQ(placed.size(), 4u) << geo.text;
  const std::vector<std::string>& header = csv.rows[0];
  for (size_t f = 0; f < placed.size(); ++f) {
    SCOPED_TRACE(f);
    const size_t row = f + 1;
    EXPECT_EQ(placed[f].latitude, csv.at(row, "latitude"));
    EXPECT_EQ(placed[f].longitude, csv.at(row, "longitude"));
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t c = 0; c < header.size(); ++c)
      if (header[c] != "latitude" && header[c] != "longitude")
        fields.emplace_back(header[c], csv.rows[row].at(c));
    // Each run has a folder of its own: the file's name is compared without it.
    for (auto* props : {&placed[f].properties, &fields}) {
      ASSERT_EQ(props->at(0).first, "file");
      props->at(0).second = props->at(0).second.substr(props->at(0).second.rfind('/') + 1);
    }
    EXPECT_EQ(placed[f].properties, fields);
  }
  EXPECT_EQ(csv.at(5, "position"), "");
}

// Fixes at 10 s and 12 s, then at 20 s and 30 s (a gap of 10 s).
TEST(VxExport, PositionsBetweenFixesNearOneOrNone) {
  SimMachine m;
  DataFileBuilder img = fileImage();
  img.line(march(5), timeOfDay(10, 0, 0));
  const std::string rr = meterString(plainStatus(), -100).substr(0, 12);
  const std::string s = rr.substr(0, rr.find('\r'));
  img.reading(s, timeOfDay(10, 0, 8, 0));   // before the first fix by 2 s: none
  img.reading(s, timeOfDay(10, 0, 9, 50));  // half a second before it: back along the track
  img.gps(gga(9, 0, 10, 51.0, 7.0), timeOfDay(10, 0, 10, 0));
  img.reading(s, timeOfDay(10, 0, 11, 0));  // half way: interpolated
  img.gps(gga(9, 0, 12, 51.0002, 7.0004), timeOfDay(10, 0, 12, 0));
  img.gps(gga(9, 0, 20, 51.001, 7.001), timeOfDay(10, 0, 20, 0));
  img.reading(s, timeOfDay(10, 0, 20, 60));  // 0.6 s after a fix, 10 s gap: nearest
  img.reading(s, timeOfDay(10, 0, 25, 0));   // in the middle of the gap: none
  img.gps(gga(9, 0, 30, 51.002, 7.002), timeOfDay(10, 0, 30, 0));
  img.gps(gga(9, 0, 31, 51.003, 7.003, 0), timeOfDay(10, 0, 31, 0));  // no fix: not used
  std::string bad = gga(9, 0, 32, 51.5, 7.5);
  bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
  img.gps(bad, timeOfDay(10, 0, 32, 0));    // a wrong checksum: not used
  img.reading(s, timeOfDay(10, 0, 32, 0));  // 2 s after the last usable fix: none

  const Result r = run(img.bytes);
  ASSERT_EQ(r.status, 0) << r.messages;
  ASSERT_EQ(r.rows.size(), 7u) << r.text;
  EXPECT_EQ(r.at(1, "position"), "");
  EXPECT_EQ(r.at(2, "position"), "extrapolated");
  EXPECT_EQ(r.at(2, "latitude"), "50.99995000");
  EXPECT_EQ(r.at(3, "position"), "interpolated");
  EXPECT_EQ(r.at(3, "latitude"), "51.00010000");
  EXPECT_EQ(r.at(3, "longitude"), "7.00020000");
  EXPECT_EQ(r.at(3, "altitude_m"), "50.00");
  EXPECT_EQ(r.at(3, "fix_quality"), "1");
  EXPECT_EQ(r.at(3, "satellites"), "8");
  EXPECT_EQ(r.at(3, "hdop"), "1.1");
  EXPECT_EQ(r.at(4, "position"), "nearest");
  EXPECT_EQ(r.at(4, "latitude"), "51.00100000");
  EXPECT_EQ(r.at(5, "position"), "");
  EXPECT_EQ(r.at(6, "position"), "");
  EXPECT_NE(r.messages.find("4 fixes used; not used: 1 with a wrong checksum, 1 without a fix"),
            std::string::npos)
      << r.messages;

  // A longer gap allowed: the middle of the gap is interpolated.
  const Result wide = run(img.bytes, {"--max-gap=10"});
  EXPECT_EQ(wide.at(5, "position"), "interpolated");
  EXPECT_EQ(wide.at(5, "latitude"), "51.00150000");
  // GeoJSON gives the rows without a position a null geometry and says so.
  const Result geo = run(img.bytes, {"--format", "geojson"});
  EXPECT_EQ(geo.status, 0);
  EXPECT_NE(geo.messages.find("3 of 6 rows have no position (a null geometry in the GeoJSON)"),
            std::string::npos)
      << geo.messages;
  EXPECT_EQ(geo.text.find("\"geometry\":null,\"properties\":{\"file\""),
            geo.text.find("\"geometry\":"))
      << geo.text;
  EXPECT_NE(geo.text.find("\"coordinates\":[7.00020000,51.00010000]"), std::string::npos);
}

TEST(VxExport, MidnightAddsADayAndInterpolatesAcrossIt) {
  SimMachine m;
  DataFileBuilder img = fileImage();
  img.line(march(31), timeOfDay(23, 59, 50));  // 31 March
  const std::string rr = meterString(plainStatus(), -100);
  const std::string s = rr.substr(0, rr.find('\r'));
  img.gps(gga(22, 59, 59, 52.0, 8.0), timeOfDay(23, 59, 59, 0));
  img.reading(s, timeOfDay(0, 0, 0, 0));
  img.gps(gga(23, 0, 1, 52.0002, 8.0), timeOfDay(0, 0, 1, 0));
  const Result r = run(img.bytes);
  ASSERT_EQ(r.rows.size(), 2u) << r.text;
  EXPECT_EQ(r.at(1, "date"), "2026-04-01");
  EXPECT_EQ(r.at(1, "position"), "interpolated");
  EXPECT_EQ(r.at(1, "latitude"), "52.00010000");
}

TEST(VxExport, DamageIsReportedByRecordAndSkipped) {
  SimMachine m;
  DataFileBuilder img = fileImage();
  img.line(march(5), timeOfDay(9, 0, 0));
  const std::string rr = meterString(plainStatus(), -100);
  const std::string s = rr.substr(0, rr.find('\r'));
  img.reading(s, timeOfDay(9, 0, 1));
  std::string unknown(kRecordLength - 1, ' ');
  unknown[0] = 'Q';
  img.bytes += unknown + "\n";  // record 8
  std::string garbled = s;
  garbled[3] = 'x';
  img.reading(garbled, timeOfDay(9, 0, 2));  // record 9
  img.reading(s, timeOfDay(9, 0, 3));
  img.bytes += "T$-01";  // a partial last record
  const Result r = run(img.bytes);
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.rows.size(), 3u) << r.text;
  // The garbled reading kept its station: the one after it is two on.
  EXPECT_EQ(r.at(2, "station"), "105");
  EXPECT_NE(r.messages.find("record 8 (byte 154): a record of unknown kind 'Q'; skipped"),
            std::string::npos)
      << r.messages;
  EXPECT_NE(r.messages.find("record 9 (byte 176): a reading string that does not decode"),
            std::string::npos)
      << r.messages;
  EXPECT_NE(r.messages.find("record 11 (byte 220): a partial record of 5 bytes"), std::string::npos)
      << r.messages;
}

TEST(VxExport, DeletedReadingsOnlyWhenAskedAndMarked) {
  SimMachine m;
  DataFileBuilder img = fileImage();
  img.line(march(5), timeOfDay(9, 0, 0));
  const std::string rr = meterString(plainStatus(), -100);
  const std::string s = rr.substr(0, rr.find('\r'));
  img.reading(s, timeOfDay(9, 0, 1));
  img.reading(s, timeOfDay(9, 0, 2));
  img.bytes[img.bytes.size() - kRecordLength] = 'X';
  img.comment("gone", timeOfDay(9, 0, 3));
  img.bytes[img.bytes.size() - kRecordLength] = 'X';
  img.reading(s, timeOfDay(9, 0, 4));
  const Result plain = run(img.bytes);
  ASSERT_EQ(plain.rows.size(), 3u) << plain.text;
  EXPECT_EQ(plain.at(2, "station"), "102.5");
  const Result all = run(img.bytes, {"--deleted"});
  ASSERT_EQ(all.rows.size(), 5u) << all.text;
  EXPECT_EQ(all.at(2, "deleted"), "1");
  EXPECT_EQ(all.at(2, "kind"), "reading");
  EXPECT_EQ(all.at(2, "station"), "102.5");
  EXPECT_EQ(all.at(3, "kind"), "comment");
  EXPECT_EQ(all.at(3, "comment"), "gone");
  EXPECT_EQ(all.at(4, "deleted"), "0");
  EXPECT_EQ(all.at(4, "station"), "102.5");
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// -o FILE over an older FILE: every failure (FILE among the inputs too)
// leaves it as it was and leaves nothing beside it; a run that succeeds, or
// that only skips damaged records, replaces it and keeps its mode.
TEST(VxExport, AFailedRunLeavesAnOlderOutputAsItWas) {
  SimMachine m;
  DataFileBuilder img = fileImage(false);
  img.line(march(5), timeOfDay(9, 0, 0));
  const std::string rr = meterString(plainStatus(), -100);
  const std::string s = rr.substr(0, rr.find('\r'));
  for (int i = 0; i < 40; ++i) img.reading(s, timeOfDay(9, 0, i));

  char tmpl[] = "/tmp/vxexport-out-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  spit(dir + "/good.R57", img.bytes);
  spit(dir + "/damaged.R57", img.bytes + "T$-01");
  spit(dir + "/notes.txt", "shopping list, not a survey\n");
  spit(dir + "/empty.R57", "");
  mkdir((dir + "/folder").c_str(), 0755);
  const std::string out = dir + "/out.csv";

  const struct {
    std::vector<std::string> inputs;
    bool writeFails;
    int status;
    bool replaced;
    std::string message;
  } cases[] = {
      {{"missing.R57"}, false, 1, false, "missing.R57: cannot open: No such file or directory"},
      {{"good.R57", "missing.R57"}, false, 1, false, "missing.R57: cannot open"},
      {{"notes.txt"}, false, 1, false, "notes.txt: not a data file of a meter model we know"},
      {{"empty.R57"}, false, 1, false, "empty.R57: an empty file"},
      {{"folder"}, false, 1, false, "folder: is a directory, not a data file"},
      {{"good.R57"}, true, 1, false, "out.csv: cannot write: File too large"},
      {{"damaged.R57"},
       false,
       1,
       true,
       "a partial record of 5 bytes at the end of the file; skipped"},
      {{"good.R57", "out.csv"}, false, 1, false, "out.csv: is also an input file"},
      {{"good.R57"}, false, 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs.back() + (c.writeFails ? " (write fails)" : ""));
    spit(out, "older\n");
    chmod(out.c_str(), 0640);
    Options o;
    o.output = out;
    for (const std::string& in : c.inputs) o.files.push_back(dir + "/" + in);
    char* msg = nullptr;
    size_t msgLen = 0;
    std::FILE* messages = open_memstream(&msg, &msgLen);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldXfsz)(int) = std::signal(SIGXFSZ, SIG_IGN);
    if (c.writeFails) {
      rlimit small = saved;
      small.rlim_cur = 1000;  // the rows need more than this
      setrlimit(RLIMIT_FSIZE, &small);
    }
    const int status = exportToOutput(o, messages, false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldXfsz);
    std::fclose(messages);
    const std::string said(msg, msgLen);
    std::free(msg);

    EXPECT_EQ(status, c.status) << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    const std::string now = slurp(out);
    if (c.replaced) {
      EXPECT_EQ(now.rfind("file,kind,", 0), 0u) << now;
      struct stat st {};
      stat(out.c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    } else {
      EXPECT_EQ(now, "older\n");
      EXPECT_NE(said.find("out.csv: not written; the older file is left as it was"),
                std::string::npos)
          << said;
    }
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"damaged.R57", "empty.R57", "folder",
                                                      "good.R57", "notes.txt", "out.csv"}));
  }
  // Nor through a symbolic link to an input.
  ASSERT_EQ(symlink("good.R57", (dir + "/link.csv").c_str()), 0);
  Options o;
  o.output = dir + "/link.csv";
  o.files = {dir + "/good.R57"};
  std::FILE* null = std::fopen("/dev/null", "w");
  EXPECT_EQ(exportToOutput(o, null, false), 1);
  std::fclose(null);
  EXPECT_EQ(slurp(dir + "/good.R57"), img.bytes);

  for (const char* f : {"good.R57", "damaged.R57", "notes.txt", "empty.R57", "out.csv", "link.csv"})
    std::remove((dir + "/" + f).c_str());
  rmdir((dir + "/folder").c_str());
  rmdir(dir.c_str());
}

// Numbers as every format spells them, in the C locale's form, whatever
// their size.
TEST(VxExport, NumberSpellings) {
  const struct {
    Encoding encoding;
    double value;
    int decimals;
    const char* want;
  } cases[] = {
      {Encoding::Significant, 49.6, 0, "49.6"},  // the float's 49.599998 is not shown
      {Encoding::Significant, -123.456, 0, "-123.456"},
      {Encoding::Significant, 0.001234567, 0, "0.001234567"},
      {Encoding::Significant, 12345678, 0, "12345678"},
      {Encoding::Significant, 0.0, 0, "0"},
      {Encoding::Significant, 1e-5, 0, "1e-05"},
      {Encoding::Rounded, 102.5, 3, "102.5"},
      {Encoding::Rounded, 100.0, 3, "100"},
      {Encoding::Rounded, -0.0004, 3, "0"},  // no "-0"
      {Encoding::Rounded, -0.0006, 3, "-0.001"},
      {Encoding::Rounded, 1e12, 3, "1000000000000.000"},
      {Encoding::Fixed, 51.0001, 8, "51.00010000"},
      {Encoding::Fixed, -7.5, 2, "-7.50"},
      {Encoding::Fixed, -0.000000004, 8, "0.00000000"},
      {Encoding::Fixed, 0.125, 0, "0"},
      {Encoding::Fixed, HUGE_VAL, 2, "inf"},
      {Encoding::Significant, 9.99999999, 0, "10"},  // rounds up into one digit more
      {Encoding::Significant, 0.000123456, 0, "0.000123456"},
      {Encoding::Significant, 123456.7, 0, "123456.7"},
      {Encoding::Rounded, 0.25, 3, "0.25"},
      {Encoding::Rounded, 12.0005, 3, "12.001"},
      {Encoding::Rounded, 0.05, 2, "0.05"},
      {Encoding::Fixed, -0.5, 8, "-0.50000000"},
      {Encoding::Fixed, 179.999999999, 8, "180.00000000"},
      {Encoding::Fixed, 1234.005, 2, "1234.01"},
      {Encoding::Fixed, 999999999.5, 0, "1000000000"},
      {Encoding::Integer, -42, 0, "-42"},
      {Encoding::Integer, 100, 0, "100"},
      {Encoding::Integer, 123456789, 0, "123456789"},
  };
  for (const auto& c : cases) {
    Value v;
    v.encoding = c.encoding;
    v.number = c.value;
    v.integer = static_cast<long>(c.value);
    v.decimals = static_cast<uint8_t>(c.decimals);
    char buf[kNumberRoom];
    EXPECT_EQ(std::string(buf, writeNumber(buf, v)), c.want) << c.value;
  }
}

// The spellings whose decimals are fixed when compiled are those of the
// decimals given at run time, for any count of decimals a column may take.
template <int D>
void expectSpelledAlike(double v) {
  char a[kNumberRoom], b[kNumberRoom];
  EXPECT_EQ(std::string(a, writeFixedOf<D>(a, v)), std::string(b, writeFixed(b, v, D)))
      << v << " fixed to " << D;
  EXPECT_EQ(std::string(a, writeRoundedOf<D>(a, v)), std::string(b, writeRounded(b, v, D)))
      << v << " rounded to " << D;
}
template <int... D>
void expectSpelledAlikeWith(double v, std::integer_sequence<int, D...>) {
  (expectSpelledAlike<D>(v), ...);
}

TEST(VxExport, DecimalsCompiledInSpellAsThoseGivenAtRunTime) {
  for (const double v :
       {0.0, -0.0, 0.125, -7.5, 12.0005, 102.5, -0.0004, 0.05, 1e12, -3e9, 179.9999999, 1234.005,
        51.00010000001, 999999999.5, HUGE_VAL, -HUGE_VAL, std::nan("")})
    expectSpelledAlikeWith(v, std::make_integer_sequence<int, 13>());
}

TEST(VxExport, CommandLine) {
  const struct {
    std::vector<const char*> args;
    Parsed want;
  } cases[] = {
      {{"vxexport", "a.R57"}, Parsed::Run},
      {{"vxexport", "-f", "svg", "-o", "x.svg", "a.R57", "b.R57"}, Parsed::Run},
      {{"vxexport", "--format=geojson", "--max-gap", "2.5", "--deleted", "a"}, Parsed::Run},
      {{"vxexport", "--", "-odd-name"}, Parsed::Run},
      {{"vxexport", "--help"}, Parsed::Help},
      {{"vxexport", "--version"}, Parsed::Version},
      {{"vxexport"}, Parsed::Bad},
      {{"vxexport", "--format=", "a"}, Parsed::Bad},
      {{"vxexport", "--format=ESRI Shapefile", "a"}, Parsed::Run},  // a GDAL driver's name
      {{"vxexport", "--max-gap=-1", "a"}, Parsed::Bad},
      {{"vxexport", "--max-gap=nan", "a"}, Parsed::Bad},
      {{"vxexport", "--colour", "a"}, Parsed::Bad},
      {{"vxexport", "a", "-o"}, Parsed::Bad},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(c.args.size()), c.args.data(), o, &error), c.want)
        << c.args.back() << ": " << error;
  }
}

}  // namespace
