// vxexport's walk and positions on a growing file: at every pause of the
// file (here after each record) the rows stand where vxexport puts them in
// an export of the file as it is then, to the millimetre: rows waiting for
// their next fix at the nearest fix within a second (or nowhere), settled
// rows between their two fixes; and a row is told again only when it moves.
#include "position_feed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_run.h"
#include "gis.h"
#include "options.h"
#include "survey_file.h"

namespace {

// The file revealed a record at a time: at each end the walk pauses.
class StagedSource : public RecordSource {
 public:
  StagedSource(const std::string& bytes, long first, std::function<void(long)> paused)
      : bytes_(bytes), end_(first), paused_(std::move(paused)) {}
  size_t readAt(long pos, char* buf, size_t n) override {
    while (pos >= end_) {
      if (end_ >= static_cast<long>(bytes_.size())) return 0;
      paused_(end_);
      end_ += kRecordLength;
    }
    n = std::min(n, static_cast<size_t>(end_ - pos));
    std::memcpy(buf, bytes_.data() + pos, n);
    return n;
  }

 private:
  const std::string& bytes_;
  long end_;
  std::function<void(long)> paused_;
};

struct Told {
  RowKind kind;
  Spot spot;
  int times = 0;  // told, and told again
};

class Recorder : public PositionFeed::Sink {
 public:
  std::vector<Told> rows;
  int fixes = 0;
  int32_t row(const Row& r, const Spot& s) override {
    rows.push_back({r.kind, s, 1});
    return static_cast<int32_t>(rows.size() - 1);
  }
  void moved(const Row&, int32_t number, const Spot& s) override {
    Told& t = rows.at(static_cast<size_t>(number));
    EXPECT_FALSE(t.spot.has == s.has && t.spot.x == s.x && t.spot.y == s.y &&
                 t.spot.placing == s.placing)
        << "row " << number << " told again where it was";
    t.spot = s;
    ++t.times;
  }
  void fix(const Fix&, const Spot&) override { ++fixes; }
  void note(const std::string& what) override { notes.push_back(what); }
  std::vector<std::string> notes;
};

// vxexport's CSV of bytes: kind, easting, northing of each row.
std::vector<std::vector<std::string>> exported(const std::string& bytes,
                                               const std::vector<std::string>& args) {
  char dir[] = "/tmp/vxlive-feed-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/010300A.R57";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::vector<const char*> argv = {"vxexport"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(path.c_str());
  Options o;
  std::string error;
  EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, &error), Parsed::Run);
  char* out = nullptr;
  size_t len = 0;
  std::FILE* outF = open_memstream(&out, &len);
  std::FILE* msgF = std::fopen("/dev/null", "w");
  bool failed = false;
  runExport(o, outF, msgF, false, &failed);
  std::fclose(outF);
  std::fclose(msgF);
  std::remove(path.c_str());
  ::rmdir(dir);
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(std::string(out, len));
  std::free(out);
  std::vector<std::string> header;
  for (std::string l; std::getline(lines, l);) {
    std::vector<std::string> fields(1);
    for (char c : l) {
      if (c == ',')
        fields.emplace_back();
      else
        fields.back().push_back(c);
    }
    if (header.empty()) {
      header = fields;
      continue;
    }
    auto col = [&](const char* name) {
      for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return fields.at(i);
      return std::string("?");
    };
    const bool local = std::find(header.begin(), header.end(), "x") != header.end();
    rows.push_back({col("kind"), col(local ? "x" : "easting"), col(local ? "y" : "northing")});
  }
  return rows;
}

// A coordinate in whole millimetres ("" for none), as vxexport writes it or as a spot holds it.
std::string mm(const std::string& csv) {
  return csv.empty() ? "" : std::to_string(std::llround(std::strtod(csv.c_str(), nullptr) * 1000));
}
std::string mm(const Spot& s, bool x) {
  return s.has ? std::to_string(std::llround((x ? s.x : s.y) * 1000)) : "";
}

// A line walked north at 1 m/s with a fix each second, then a gap of eight
// seconds without one, a comment, a second line.
SurveyFile walkedSurvey(int mode = 0) {
  SurveyFile f(mode);
  f.line(hms(9, 0, 0));
  int t = 0;  // hundredths after 9:00:01
  auto at = [](int h) { return hms(9, 0, 1 + h / 100, h % 100); };
  for (int s = 0; s < 6; ++s) {
    f.gps(gga(8, 0, 1 + s, 51.5 + s * 9e-6, 7.1), at(s * 100 + 5));
    for (int k = 0; k < 4; ++k, t += 25) f.reading(20.0 + k, at(t + 10));
  }
  f.comment("Fence", at(t));
  t += 800;  // the fix is lost
  for (int k = 0; k < 3; ++k, t += 25) f.reading(30.0, at(t));
  f.gps(gga(8, 0, 1 + t / 100, 51.5 + 6 * 9e-6, 7.1), at(t + 5));
  std::snprintf(f.setup.surLine, sizeof f.setup.surLine, "11");
  f.line(at(t + 50));
  for (int k = 0; k < 3; ++k, t += 25) f.reading(40.0, at(t + 60));
  f.gps(gga(8, 0, 2 + t / 100, 51.5 + 7 * 9e-6, 7.1), at(t + 65));
  return f;
}

void followAgainstExports(const SurveyFile& f, const CrsChoice& crs,
                          const std::vector<std::string>& args) {
  BufferSource whole(f.bytes.data(), f.bytes.size());
  LiveSystem system;
  std::string error;
  ASSERT_TRUE(chooseLiveSystem(crs, {&whole}, &system, &error)) << error;
  Recorder rec;
  PositionFeed feed(system, 5.0, rec);
  int pauses = 0;
  StagedSource source(f.bytes, 2 * kRecordLength, [&](long end) {
    feed.settle();
    ++pauses;
    const auto rows = exported(f.bytes.substr(0, static_cast<size_t>(end)), args);
    size_t k = 0;
    for (const auto& row : rows) {
      if (row[0] == "station") continue;
      ASSERT_LT(k, rec.rows.size()) << "at byte " << end;
      const Told& t = rec.rows[k++];
      EXPECT_EQ(mm(row[1]), mm(t.spot, true)) << "row " << k - 1 << " at byte " << end;
      EXPECT_EQ(mm(row[2]), mm(t.spot, false)) << "row " << k - 1 << " at byte " << end;
    }
    EXPECT_EQ(k, rec.rows.size()) << "at byte " << end;
  });
  ASSERT_TRUE(feed.walk(source, "010300A.R57", &error)) << error;
  EXPECT_GT(pauses, 40);
}

TEST(PositionFeed, AtEveryPauseTheRowsStandWhereAnExportOfTheFileThenPutsThem) {
  const SurveyFile f = walkedSurvey();
  CrsChoice utm;
  followAgainstExports(f, utm, {"--crs", "utm"});
}

TEST(PositionFeed, SettledRowsAreToldOnceWaitingOnesAgainWhenTheyMove) {
  const SurveyFile f = walkedSurvey();
  BufferSource whole(f.bytes.data(), f.bytes.size());
  LiveSystem system;
  std::string error;
  ASSERT_TRUE(chooseLiveSystem(CrsChoice(), {&whole}, &system, &error));
  EXPECT_EQ(system.epsg, 32632);  // 7.1 E
  EXPECT_FALSE(system.untilFix);
  EXPECT_EQ(system.name, "WGS 84 / UTM zone 32N (EPSG:32632)");
  Recorder rec;
  PositionFeed feed(system, 5.0, rec);
  StagedSource source(f.bytes, 2 * kRecordLength, [&](long) { feed.settle(); });
  ASSERT_TRUE(feed.walk(source, "010300A.R57", &error));
  ASSERT_EQ(rec.rows.size(), 31u);  // 30 readings and a comment
  // Told before their next fix, then once more when it comes: between the
  // two, or (the last second before the gap) at the nearer one.
  for (size_t k = 0; k < rec.rows.size(); ++k) {
    EXPECT_EQ(rec.rows[k].times, 2) << k;
    if (k < 24) {
      EXPECT_EQ(rec.rows[k].spot.placing, k < 20 ? Placing::Interpolated : Placing::Nearest) << k;
    }
  }
  EXPECT_EQ(rec.fixes, 8);
}

TEST(PositionFeed, WithoutAFixInLocalMetresAtOnce) {
  SurveyFile f;
  f.line(hms(9, 0, 0));
  for (int k = 0; k < 5; ++k) f.reading(20.0, hms(9, 0, 1, k * 20));
  std::snprintf(f.setup.surLine, sizeof f.setup.surLine, "North");
  f.line(hms(9, 0, 5));
  f.reading(20.0, hms(9, 0, 6));
  BufferSource whole(f.bytes.data(), f.bytes.size());
  LiveSystem system;
  std::string error;
  ASSERT_TRUE(chooseLiveSystem(CrsChoice(), {&whole}, &system, &error));
  EXPECT_EQ(system.kind, CrsChoice::Kind::Local);
  EXPECT_TRUE(system.untilFix);
  Recorder rec;
  PositionFeed feed(system, 5.0, rec);
  StagedSource source(f.bytes, 2 * kRecordLength, [&](long) { feed.settle(); });
  ASSERT_TRUE(feed.walk(source, "010300A.R57", &error));
  ASSERT_EQ(rec.rows.size(), 6u);
  for (int k = 0; k < 5; ++k) {
    const Spot& s = rec.rows[static_cast<size_t>(k)].spot;
    EXPECT_EQ(s.placing, Placing::Local);
    EXPECT_EQ(s.x, 10.0);  // walked north: x is the line's name
    EXPECT_EQ(s.y, k);     // stations along y
    EXPECT_EQ(rec.rows[static_cast<size_t>(k)].times, 1);
  }
  // A line whose name is no number has no place (vxexport refuses the map).
  EXPECT_FALSE(rec.rows[5].spot.has);
  ASSERT_EQ(rec.notes.size(), 1u);
  EXPECT_NE(rec.notes[0].find("line 'North'"), std::string::npos) << rec.notes[0];
}

TEST(PositionFeed, TheNewestFixOfAGroupNotYetWalked) {
  SurveyFile f(2);
  const size_t start = f.bytes.size();
  f.gps(gga(8, 0, 1, 51.5, 7.1), hms(9, 0, 1));
  LiveSystem system;
  std::string error;
  BufferSource whole(f.bytes.data(), f.bytes.size());
  ASSERT_TRUE(chooseLiveSystem(CrsChoice(), {&whole}, &system, &error));
  Recorder rec;
  PositionFeed feed(system, 5.0, rec);
  Spot s;
  ASSERT_TRUE(feed.heldPosition(f.bytes.substr(start), &s));
  double x = 0, y = 0;
  ASSERT_TRUE(openProjection(32632, &error)->forward(51.5, 7.1, &x, &y));
  EXPECT_NEAR(s.x, x, 1e-3);  // the minutes of the sentence are rounded
  EXPECT_NEAR(s.y, y, 1e-3);
  EXPECT_FALSE(feed.heldPosition(std::string(kRecordLength, ' '), &s));
}

}  // namespace
