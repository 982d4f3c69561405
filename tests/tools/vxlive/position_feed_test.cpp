// vxexport's positions on a growing file: at every pause of the file (here
// after each piece the writer adds) the rows stand where vxexport puts
// them in an export of the file as it is then, to the millimetre: settled
// rows where their fixes place them, the rows still waiting as if the file
// ended there; a row is told again only when it moves; a torn end is no
// damage while the file grows; the map's system is the one vxexport
// chooses for the same files.
#include "position_feed.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_run.h"
#include "gis.h"
#include "growing_file.h"
#include "options.h"
#include "survey_file.h"

namespace {

struct Told {
  RowKind kind;
  Spot spot;
  int times = 0;  // told, and told again
};

class Recorder : public PositionFeed::Sink {
 public:
  std::vector<Told> rows;
  std::vector<std::string> notes;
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
};

// A folder of data files for vxexport, removed with it.
struct Folder {
  char path[32] = "/tmp/vxlive-feed-XXXXXX";
  std::vector<std::string> files;
  Folder() { EXPECT_NE(mkdtemp(path), nullptr); }
  ~Folder() {
    for (const std::string& f : files) std::remove(f.c_str());
    ::rmdir(path);
  }
  std::string add(const std::string& name, const std::string& bytes) {
    files.push_back(std::string(path) + "/" + name);
    std::FILE* f = std::fopen(files.back().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return files.back();
  }
};

// vxexport's CSV of the files: kind, easting, northing (or x, y) of each row.
std::vector<std::vector<std::string>> exported(const std::vector<std::string>& files,
                                               const std::vector<std::string>& args) {
  Folder dir;
  std::vector<std::string> paths;
  for (size_t i = 0; i < files.size(); ++i)
    paths.push_back(dir.add("01030" + std::to_string(i) + "A.R57", files[i]));
  std::vector<const char*> argv = {"vxexport"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  for (const std::string& p : paths) argv.push_back(p.c_str());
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

// The rows told against vxexport's rows of the same files.
void expectSameRows(const std::vector<std::vector<std::string>>& rows, const Recorder& rec,
                    const std::string& where) {
  size_t k = 0;
  for (const auto& row : rows) {
    if (row[0] == "station") continue;
    ASSERT_LT(k, rec.rows.size()) << where;
    const Told& t = rec.rows[k++];
    EXPECT_EQ(mm(row[1]), mm(t.spot, true)) << "row " << k - 1 << " " << where;
    EXPECT_EQ(mm(row[2]), mm(t.spot, false)) << "row " << k - 1 << " " << where;
  }
  EXPECT_EQ(k, rec.rows.size()) << where;
}

// A file as the logger writes it, here in pieces of any size, read as it
// grows: after each piece the feed reads what can be read and `paused`
// is told how many bytes the file has.
class GrowingSurvey {
 public:
  GrowingSurvey() {
    char name[] = "/tmp/vxlive-feed-XXXXXX";
    writer_ = ::mkstemp(name);
    path_ = name;
    reader_ = ::open(name, O_RDONLY);
  }
  ~GrowingSurvey() {
    ::close(writer_);
    ::close(reader_);
    ::unlink(path_.c_str());
  }
  void follow(const std::string& bytes, PositionFeed& feed, const std::function<void(long)>& paused,
              bool pieces = true) {
    GrowingFile file(reader_);
    const size_t steps[] = {22, 13, 31, 44, 9, 22, 66};
    std::string error;
    for (size_t at = 0, k = 0; at < bytes.size(); ++k) {
      const size_t n = std::min(pieces ? steps[k % 7] : size_t{kRecordLength}, bytes.size() - at);
      ASSERT_EQ(::write(writer_, bytes.data() + at, n), static_cast<ssize_t>(n));
      at += n;
      ASSERT_NE(file.look(), GrowingFile::Look::Behind);
      ASSERT_TRUE(feed.read(file, &error)) << error;
      paused(static_cast<long>(at));
    }
  }

 private:
  int writer_ = -1, reader_ = -1;
  std::string path_;
};

// A line walked north at 1 m/s with a fix each second, then a comment where
// the operator stands for eight seconds without a fix, a fix the receiver
// only estimated (quality 6), more readings, a second line. `late`: each
// GPS group is written after the readings taken while its sentence came
// in (a slow receiver), with its earlier time stamp.
SurveyFile walkedSurvey(bool late = false) {
  SurveyFile f;
  f.line(hms(9, 0, 0));
  int t = 0;  // hundredths after 9:00:01
  auto at = [](int h) { return hms(9, 0, 1 + h / 100, h % 100); };
  for (int s = 0; s < 6; ++s) {
    if (!late) f.gps(gga(8, 0, 1 + s, 51.5 + s * 9e-6, 7.1), at(s * 100 + 5));
    for (int k = 0; k < 4; ++k, t += 25) {
      f.reading(20.0 + k, at(t + 10));
      if (late && k == 1) f.gps(gga(8, 0, 1 + s, 51.5 + s * 9e-6, 7.1), at(s * 100 + 5));
    }
  }
  f.comment("Fence", at(t));
  t += 400;
  f.gps(gga(8, 0, 1 + t / 100, 51.6, 7.2, 6), at(t));
  t += 400;  // the fix is lost
  for (int k = 0; k < 3; ++k, t += 25) f.reading(30.0, at(t));
  f.gps(gga(8, 0, 1 + t / 100, 51.5 + 6 * 9e-6, 7.1), at(t + 5));
  std::snprintf(f.setup.surLine, sizeof f.setup.surLine, "11");
  f.line(at(t + 50));
  for (int k = 0; k < 3; ++k, t += 25) f.reading(40.0, at(t + 60));
  f.gps(gga(8, 0, 2 + t / 100, 51.5 + 7 * 9e-6, 7.1), at(t + 65));
  return f;
}

LiveSystem systemOf(const std::vector<const std::string*>& files, const CrsChoice& crs,
                    const FeedRules& rules = FeedRules()) {
  FixExtent survey;
  for (const std::string* f : files) {
    BufferSource whole(f->data(), f->size());
    survey.add(fixesOf(whole, rules));
  }
  LiveSystem system;
  std::string error;
  EXPECT_TRUE(chooseLiveSystem(crs, survey, &system, &error)) << error;
  return system;
}

TEST(PositionFeed, AtEveryPauseTheRowsStandWhereAnExportOfTheFileThenPutsThem) {
  CrsChoice local;
  local.kind = CrsChoice::Kind::Local;
  local.given = true;
  FeedRules anyFix;
  anyFix.fixQualities = 0x1FEu;
  struct Case {
    const char* what;
    bool late;
    CrsChoice crs;
    FeedRules rules;
    std::vector<std::string> args;
  } cases[] = {
      {"utm", false, CrsChoice(), FeedRules(), {"--crs", "utm"}},
      {"utm, groups after the readings they precede",
       true,
       CrsChoice(),
       FeedRules(),
       {"--crs", "utm"}},
      {"utm, estimated fixes too",
       false,
       CrsChoice(),
       anyFix,
       {"--crs", "utm", "--fix-quality", "1-8"}},
      {"local", false, local, FeedRules(), {"--crs", "local"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SurveyFile f = walkedSurvey(c.late);
    const LiveSystem system = systemOf({&f.bytes}, c.crs, c.rules);
    Recorder rec;
    PositionFeed feed(system, c.rules, "010300A.R57", rec);
    int pauses = 0;
    GrowingSurvey file;
    file.follow(f.bytes, feed, [&](long end) {
      const std::string now = f.bytes.substr(0, static_cast<size_t>(end));
      BufferSource source(now.data(), now.size());
      // Before the first fix vxexport has no zone (and vxlive draws in local metres).
      if (c.crs.kind != CrsChoice::Kind::Local && !fixesOf(source, c.rules).any) return;
      ++pauses;
      expectSameRows(exported({now}, c.args), rec, "at byte " + std::to_string(end));
    });
    EXPECT_GT(pauses, 40);
    // The file's ends cut short on the way were never damage.
    EXPECT_TRUE(rec.notes.empty()) << rec.notes[0];
  }
}

TEST(PositionFeed, SettledRowsAreToldOnceWaitingOnesAgainWhenTheyMove) {
  const SurveyFile f = walkedSurvey();
  const LiveSystem system = systemOf({&f.bytes}, CrsChoice());
  EXPECT_EQ(system.epsg, 32632);  // 7.1 E
  EXPECT_TRUE(system.fromFixes);
  EXPECT_EQ(system.name, "WGS 84 / UTM zone 32N (EPSG:32632)");
  EXPECT_EQ(system.unit, "m");
  // A system in feet is said to be, as vxexport's map says it.
  CrsChoice feet;
  std::string error;
  ASSERT_TRUE(parseCrs("EPSG:2232", &feet, &error));
  EXPECT_EQ(systemOf({&f.bytes}, feet).unit, "US ft");
  Recorder rec;
  PositionFeed feed(system, FeedRules(), "010300A.R57", rec);
  GrowingSurvey file;
  file.follow(
      f.bytes, feed, [](long) {}, false);
  ASSERT_EQ(rec.rows.size(), 31u);  // 30 readings and a comment
  // Told at once as they stand, then once more when their place settles:
  // between two fixes, along the track beyond the last one before the
  // gap, the comment where the operator stood. The readings after the gap
  // are told without a place, then at the fix after them when it comes,
  // then there once it is settled.
  for (size_t k = 0; k < rec.rows.size(); ++k) {
    EXPECT_EQ(rec.rows[k].times, k >= 25 && k < 28 ? 3 : 2) << k;
    const Placing p = rec.rows[k].spot.placing;
    if (k < 24) {
      EXPECT_EQ(p, k < 20 ? Placing::Interpolated : Placing::Extrapolated) << k;
    }
    if (k >= 25 && k < 28) {
      EXPECT_EQ(p, Placing::Nearest) << k;
    }
  }
  EXPECT_EQ(rec.rows[24].kind, RowKind::Comment);
  EXPECT_EQ(rec.rows[24].spot.placing, Placing::Interpolated);
  EXPECT_EQ(rec.fixes, 8);  // not the estimated one
}

TEST(PositionFeed, WithoutAFixInLocalMetresAtOnce) {
  SurveyFile f;
  f.line(hms(9, 0, 0));
  for (int k = 0; k < 5; ++k) f.reading(20.0, hms(9, 0, 1, k * 20));
  std::snprintf(f.setup.surLine, sizeof f.setup.surLine, "North");
  f.line(hms(9, 0, 5));
  f.reading(20.0, hms(9, 0, 6));
  const LiveSystem system = systemOf({&f.bytes}, CrsChoice());
  EXPECT_EQ(system.kind, CrsChoice::Kind::Local);
  EXPECT_TRUE(system.fromFixes);
  Recorder rec;
  PositionFeed feed(system, FeedRules(), "010300A.R57", rec);
  GrowingSurvey file;
  file.follow(f.bytes, feed, [](long) {});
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

TEST(PositionFeed, TheNewestFixOfAGroupNotYetRead) {
  SurveyFile f(2);
  const size_t start = f.bytes.size();
  f.gps(gga(8, 0, 1, 51.5, 7.1), hms(9, 0, 1));
  const size_t second = f.bytes.size();
  f.gps(gga(8, 0, 2, 51.6, 7.1, 8), hms(9, 0, 2));  // simulated: no fix
  const LiveSystem system = systemOf({&f.bytes}, CrsChoice());
  Recorder rec;
  PositionFeed feed(system, FeedRules(), "010300A.R57", rec);
  Spot s;
  ASSERT_TRUE(feed.heldPosition(f.bytes.substr(start), &s));
  std::string error;
  double x = 0, y = 0;
  ASSERT_TRUE(openProjection(32632, &error)->forward(51.5, 7.1, &x, &y));
  EXPECT_NEAR(s.x, x, 1e-3);  // the minutes of the sentence are rounded
  EXPECT_NEAR(s.y, y, 1e-3);
  EXPECT_FALSE(feed.heldPosition(f.bytes.substr(second), &s));
  EXPECT_FALSE(feed.heldPosition(std::string(kRecordLength, ' '), &s));
}

// Two files of a survey on either side of a zone's edge (6 E): the zone of
// the survey's centre, as vxexport draws it, and a new one when the survey
// grows into another.
TEST(PositionFeed, TheSurveysZoneIsTheOneVxexportChooses) {
  auto walked = [](double lon, const char* line) {
    SurveyFile f(0, line);
    f.line(hms(9, 0, 0));
    for (int s = 0; s < 4; ++s) {
      f.gps(gga(8, 0, 1 + s, 51.5 + s * 9e-6, lon), hms(9, 0, 1 + s, 5));
      f.reading(20.0, hms(9, 0, 1 + s, 50));
    }
    return f.bytes;
  };
  const std::string west = walked(5.5, "10"), east = walked(6.9, "20");
  const LiveSystem first = systemOf({&west}, CrsChoice());
  EXPECT_EQ(first.epsg, 32631);
  const LiveSystem both = systemOf({&west, &east}, CrsChoice());
  EXPECT_EQ(both.epsg, 32632);  // the centre at 6.2 E
  BufferSource source(east.data(), east.size());
  FixExtent survey = fixesOf(source, FeedRules());
  BufferSource westSource(west.data(), west.size());
  survey.add(fixesOf(westSource, FeedRules()));
  int epsg = 0;
  EXPECT_TRUE(systemMoved(first, survey, &epsg));
  EXPECT_EQ(epsg, 32632);
  EXPECT_FALSE(systemMoved(both, survey, &epsg));
  CrsChoice asked;
  std::string error;
  ASSERT_TRUE(parseCrs("EPSG:32631", &asked, &error));
  EXPECT_FALSE(systemMoved(systemOf({&west}, asked), survey, &epsg));

  // Both files drawn as vxexport draws them together.
  Recorder rec;
  for (const std::string* f : {&west, &east}) {
    PositionFeed feed(both, FeedRules(), "file", rec);
    BufferSource whole(f->data(), f->size());
    std::string error;
    ASSERT_TRUE(feed.read(whole, &error)) << error;
  }
  for (Told& t : rec.rows) EXPECT_NE(t.spot.placing, Placing::None);
  // The rows still waiting at the end were told as if the file ended there.
  expectSameRows(exported({west, east}, {"--crs", "utm"}), rec, "of both files");

  // A file far outside the zone is said to be, as vxexport says it.
  EXPECT_EQ(zoneNote(both, fixesOf(westSource, FeedRules())), "");
  const std::string far = walked(3.5, "30");
  BufferSource farSource(far.data(), far.size());
  const std::string note = zoneNote(both, fixesOf(farSource, FeedRules()));
  EXPECT_NE(note.find("2.5 degrees of longitude outside UTM zone 32N"), std::string::npos) << note;
  const std::string further = walked(1.5, "40");
  BufferSource furtherSource(further.data(), further.size());
  EXPECT_NE(zoneNote(both, fixesOf(furtherSource, FeedRules())).find("too far"), std::string::npos);
}

}  // namespace
