// Whole vxexport runs over files on disk: the UTM zone of a survey spread
// over zones, coordinates that no GIS takes for what they are not (GeoJSON
// in WGS 84 only, local coordinates as an undefined Cartesian system), fix
// qualities, and runs that must not harm a file: an output that is an
// input, a failed run over an older output, a full disk, a named pipe, a
// mistaken --channel.
#include <dirent.h>
#include <fcntl.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "output_file.h"
#include "positioned_records.h"
#include "tools/export_in_memory.h"
#include "tools/survey_image.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for each test, removed with what is in it.
struct Folder {
  std::string dir;
  Folder() {
    char d[] = "/tmp/vxexport-runs-XXXXXX";
    EXPECT_NE(mkdtemp(d), nullptr);
    dir = d;
  }
  ~Folder() { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
  std::string operator/(const std::string& name) const { return dir + "/" + name; }
};

// A line walked east at a metre a second from (lat, lon), a fix at each reading.
Survey walk(double lat, double lon, int readings = 10) {
  Survey s(true);
  s.line("1", 3, 0, 1);
  const double east = 1.0 / (111320.0 * std::cos(lat * M_PI / 180.0));
  for (int i = 0; i < readings; ++i) s.reading(10 + i, lat, lon + i * east);
  return s;
}

std::vector<std::string> csvRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  return rows;
}

TEST(VxExportRuns, TheUtmZoneOfTheSurveysCentre) {
  Folder f;
  // Two files either side of the edge of zones 31 and 32 (6 E), the most
  // of the survey in 32: zone 32 for both, without a word.
  spit(f / "a.R57", walk(51.0, 5.99).bytes);
  spit(f / "b.R57", walk(51.0, 6.05).bytes);
  spit(f / "c.R57", walk(51.0, 6.5).bytes);
  InMemoryExport r = exportAsProgram(
      {"--crs", "utm", "-f", "xyz", "-o", f / "out.xyz", f / "a.R57", f / "b.R57", f / "c.R57"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "");
  EXPECT_NE(slurp(f / "out.xyz").find("UTM zone 32N (EPSG:32632)"), std::string::npos);

  // A file two degrees outside the zone is named, with its own zone.
  spit(f / "d.R57", walk(51.0, 4.0).bytes);
  spit(f / "e.R57", walk(51.0, 9.0).bytes);
  spit(f / "g.R57", walk(51.0, 9.5).bytes);
  r = exportAsProgram({"--crs", "utm", "-o", f / "out.csv", f / "d.R57", f / "e.R57", f / "g.R57"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.messages.find("d.R57: fixes up to 2.0 degrees of longitude outside UTM zone 32N "
                            "(EPSG:32632), the zone of the survey's centre"),
            std::string::npos)
      << r.messages;
  EXPECT_NE(r.messages.find("its own zone is EPSG:32631"), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("e.R57"), std::string::npos) << r.messages;

  // Files 1,000 km apart: refused, each named with its zone; nothing written.
  spit(f / "far.R57", walk(51.0, 21.0).bytes);
  spit(f / "out.csv", "older\n");
  r = exportAsProgram({"--crs", "utm", "-o", f / "out.csv", f / "a.R57", f / "far.R57"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find("too wide for one UTM zone"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("a.R57 in UTM zone 31N (EPSG:32631)"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("far.R57 in UTM zone 34N (EPSG:32634)"), std::string::npos)
      << r.messages;
  EXPECT_EQ(slurp(f / "out.csv"), "older\n");

  // Across the antimeridian: the centre of the short way round (zone 60S
  // or 1S, not the middle of the world).
  spit(f / "west.R57", walk(-16.0, 179.995).bytes);
  spit(f / "east.R57", walk(-16.0, -179.98).bytes);
  r = exportAsProgram(
      {"--crs", "utm", "-f", "xyz", "-o", f / "fiji.xyz", f / "west.R57", f / "east.R57"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(slurp(f / "fiji.xyz").find("UTM zone 1S (EPSG:32701)"), std::string::npos)
      << slurp(f / "fiji.xyz").substr(0, 300);

  // A file without a fix in a UTM export: the run fails and writes nothing.
  spit(f / "nofix.R57", Survey(false).bytes);
  for (const char* format : {"csv", "map"}) {
    SCOPED_TRACE(format);
    const std::string out = f / (std::string("nofix.") + format);
    spit(out, "older\n");
    r = exportAsProgram({"--crs", "utm", "-f", format, "-o", out, f / "nofix.R57", f / "a.R57"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.messages.find("nofix.R57: no GPS fix"), std::string::npos) << r.messages;
    EXPECT_EQ(slurp(out), "older\n");
  }
}

// A map in a system whose unit is not the metre says its unit on its axes
// and scale bar, never "m".
TEST(VxExportRuns, AMapSaysTheUnitOfItsSystem) {
  Folder f;
  spit(f / "a.R57", walk(33.5, -110.0).bytes);  // Arizona
  const struct {
    const char* crs;
    const char* unit;
  } cases[] = {{"EPSG:2222", "ft"}, {"EPSG:2232", "US ft"}, {"EPSG:26912", "m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crs);
    const InMemoryExport r =
        exportAsProgram({"--crs", c.crs, "-f", "map", "-o", f / "a.svg", f / "a.R57"});
    ASSERT_EQ(r.status, 0) << r.messages;
    const std::string svg = slurp(f / "a.svg");
    EXPECT_NE(svg.find(std::string("easting (") + c.unit + ")"), std::string::npos);
    EXPECT_NE(svg.find(std::string("northing (") + c.unit + ")"), std::string::npos);
    EXPECT_NE(svg.find(std::string(" ") + c.unit + "</text>"), std::string::npos);  // scale bar
    if (std::string(c.unit) != "m") {
      EXPECT_EQ(svg.find(" m</text>"), std::string::npos);
    }
  }
}

// The GeoJSON of a survey in every system: RFC 7946's WGS 84 geometry, the
// system's own coordinates as properties, null for a row without a fix.
TEST(VxExportRuns, GeoJsonGeometryIsAlwaysWgs84) {
  Folder f;
  Survey s(true);
  s.line("20", 3, 0, 1);
  s.reading(10, 46.0, 7.0);
  s.reading(11, 46.0, 7.0001);
  s.second += 10;
  s.reading(12);  // no fix near it
  spit(f / "s.R57", s.bytes);
  for (const char* crs : {"wgs84", "utm", "local"}) {
    SCOPED_TRACE(crs);
    const InMemoryExport r =
        exportAsProgram({"-f", "geojson", "--crs", crs, "-o", f / "s.geojson", f / "s.R57"});
    ASSERT_EQ(r.status, 0) << r.messages;
    const std::string text = slurp(f / "s.geojson");
    EXPECT_EQ(text.find("\"crs\""), std::string::npos);
    EXPECT_NE(text.find("\"coordinates\":[7.00000000,46.00000000]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"geometry\":null"), std::string::npos) << text;
    const std::string planar = std::string(crs) == "utm"     ? "\"easting\":345136.427"
                               : std::string(crs) == "local" ? "\"x\":0,\"y\":20"
                                                             : "\"altitude_m\"";
    EXPECT_NE(text.find(planar), std::string::npos) << text;
    EXPECT_EQ(text.find("\"latitude\""), std::string::npos);  // it is the geometry
  }
}

// Local coordinates in GDAL's formats: an undefined Cartesian system
// (srs_id -1 in the GeoPackage), never degrees, never projected elsewhere.
TEST(VxExportRuns, LocalCoordinatesAreAnUndefinedCartesianSystem) {
  Folder f;
  Survey s(false);
  s.line("0", 3, 0, 1);
  for (int i = 0; i < 5; ++i) s.reading(10 + i);
  s.comment("fence");
  s.line("2", 0, 4, -1);
  for (int i = 0; i < 5; ++i) s.reading(20 + i);
  spit(f / "s.R57", s.bytes);
  InMemoryExport r =
      exportAsProgram({"-f", "gpkg", "--crs", "local", "-o", f / "s.gpkg", f / "s.R57"});
  ASSERT_EQ(r.status, 0) << r.messages;
  auto* ds = static_cast<GDALDataset*>(
      GDALOpenEx((f / "s.gpkg").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  ASSERT_NE(ds, nullptr);
  OGRLayer* ids = ds->ExecuteSQL("SELECT table_name, srs_id FROM gpkg_geometry_columns ORDER BY 1",
                                 nullptr, nullptr);
  ASSERT_NE(ids, nullptr);
  std::string tables;
  while (OGRFeature* row = ids->GetNextFeature()) {
    tables += std::string(row->GetFieldAsString(0)) + "=" +
              std::to_string(row->GetFieldAsInteger64(1)) + " ";
    OGRFeature::DestroyFeature(row);
  }
  ds->ReleaseResultSet(ids);
  EXPECT_EQ(tables, "comments=-1 lines=-1 readings=-1 ");
  const OGRSpatialReference* srs = ds->GetLayerByName("readings")->GetSpatialRef();
  ASSERT_NE(srs, nullptr);
  EXPECT_TRUE(srs->IsLocal());
  EXPECT_FALSE(srs->IsGeographic());
  GDALClose(ds);

  r = exportAsProgram(
      {"-f", "geotiff", "--cell", "1", "--crs", "local", "-o", f / "s.tif", f / "s.R57"});
  ASSERT_EQ(r.status, 0) << r.messages;
  auto* grid = static_cast<GDALDataset*>(GDALOpen((f / "s.tif").c_str(), GA_ReadOnly));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->GetSpatialRef(), nullptr);
  EXPECT_TRUE(grid->GetSpatialRef()->IsLocal());
  GDALClose(grid);
}

// Fixes of quality 6 (estimated), 7 (manual input) and 8 (simulator) place
// nothing unless asked for; the CSV says which quality placed each row.
TEST(VxExportRuns, FixQualities) {
  Folder f;
  Survey s(true);
  s.line("1", 3, 0, 1);
  s.reading(10, 46.0, 7.0);
  s.reading(11, 46.0, 7.0001);
  s.quality = 8;  // a receiver that lost its fix and goes on simulating
  for (int i = 2; i < 9; ++i) s.reading(10 + i, 46.0, 7.0 + i * 1e-4);
  s.quality = 4;
  s.reading(19, 46.0, 7.0009);
  spit(f / "s.R57", s.bytes);
  InMemoryExport r = exportAsProgram({"-o", f / "plain.csv", f / "s.R57"});
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.messages.find("7 of fix quality 8 (simulator) (--fix-quality)"), std::string::npos)
      << r.messages;
  std::vector<std::string> rows = csvRows(slurp(f / "plain.csv"));
  ASSERT_EQ(rows.size(), 11u);
  // The tail of each row: altitude, quality, satellites, hdop, position.
  auto tail = [](const std::string& row) {
    size_t at = row.size();
    for (int k = 0; k < 5; ++k) at = row.rfind(',', at - 1);
    return row.substr(at + 1);
  };
  EXPECT_EQ(tail(rows[3]), "50.00,1,8,1.1,extrapolated");  // a second after the last measured fix
  EXPECT_EQ(tail(rows[5]), ",,,,");                        // far from one
  EXPECT_EQ(tail(rows[10]), "50.00,4,8,1.1,interpolated");

  r = exportAsProgram({"--fix-quality", "1-5,8", "-o", f / "all.csv", f / "s.R57"});
  EXPECT_EQ(r.status, 0) << r.messages;
  rows = csvRows(slurp(f / "all.csv"));
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(tail(rows[5]), "50.00,8,8,1.1,interpolated");
  for (const char* bad : {"0", "1-", "5-1", "16", "1,,2", "x"})
    EXPECT_EQ(exportAsProgram({"--fix-quality", bad, f / "s.R57"}).status, 2) << bad;
}

// Every format, run by either program, refuses an output that is one of
// its inputs (named, or through a symbolic link), and a run that fails
// leaves an older output as it was and nothing beside it; through a link
// to an older output, a good run replaces the file the link names.
TEST(VxExportRuns, NoFormatHarmsAnInputOrAnOlderOutput) {
  Folder f;
  const std::string data = walk(46.0, 7.0, 20).bytes;
  spit(f / "b.R57", data);
  spit(f / "nofix.R57", Survey(false).bytes);
  ASSERT_EQ(symlink("b.R57", (f / "link").c_str()), 0);
  for (const char* format : {"csv", "geojson", "svg", "xyz", "map", "gpkg", "geotiff"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> how = {"-f", format, "--cell", "1"};
    auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = how;
      if (std::string(format) != "geotiff") args.erase(args.begin() + 2, args.begin() + 4);
      args.insert(args.end(), more.begin(), more.end());
      return exportAsProgram(args);
    };
    for (const char* out : {"b.R57", "link"}) {
      const InMemoryExport r = run({"-o", f / out, f / "b.R57"});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.messages.find("is also an input file"), std::string::npos) << r.messages;
      EXPECT_EQ(slurp(f / "b.R57"), data);
    }
    // A failed run (a file without a fix in a UTM export) over an older output.
    spit(f / "old", "older\n");
    InMemoryExport r = run({"--crs", "utm", "-o", f / "old", f / "b.R57", f / "nofix.R57"});
    EXPECT_EQ(r.status, 1) << r.messages;
    EXPECT_NE(r.messages.find("old: not written; the older file is left as it was"),
              std::string::npos)
        << r.messages;
    EXPECT_EQ(slurp(f / "old"), "older\n");
    // A good run through a link: the file it names is replaced, the link stays.
    ASSERT_EQ(symlink("old", (f / "to-old").c_str()), 0);
    r = run({"--crs", "utm", "-o", f / "to-old", f / "b.R57"});
    EXPECT_EQ(r.status, 0) << r.messages;
    EXPECT_NE(slurp(f / "old"), "older\n");
    struct stat st {};
    ASSERT_EQ(lstat((f / "to-old").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::remove((f / "to-old").c_str());
    std::remove((f / "old").c_str());
  }
  // Nothing left beside the outputs.
  const std::string left =
      "test \"$(ls -A '" + f.dir + "' | tr '\\n' ' ')\" = 'b.R57 link nofix.R57 '";
  EXPECT_EQ(std::system(left.c_str()), 0);
}

// A GDAL vector driver's files (NAME and those beside it) are written as
// the GeoPackage is: none over an input, however named; through a symbolic
// link, each replaces the file the link names (in another folder too) and
// keeps its mode and the link; a link to nothing yet makes the file it
// names; nothing is left beside them.
TEST(VxExportRuns, VectorDriversFilesAreWrittenAsTheGeoPackageIs) {
  Folder f;
  const std::string data = walk(46.0, 7.0, 20).bytes;
  spit(f / "b.R57", data);
  ASSERT_EQ(mkdir((f / "elsewhere").c_str(), 0755), 0);
  // An input as the output, or as one of the files beside it.
  ASSERT_EQ(symlink("b.R57", (f / "in.fgb").c_str()), 0);
  ASSERT_EQ(symlink("b.R57", (f / "s_lines.fgb").c_str()), 0);
  for (const char* out : {"in.fgb", "s.fgb"}) {
    const InMemoryExport r = exportAsProgram({"-f", "FlatGeobuf", "-o", f / out, f / "b.R57"});
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_NE(r.messages.find("is also an input file"), std::string::npos) << r.messages;
    EXPECT_EQ(slurp(f / "b.R57"), data);
  }
  std::remove((f / "in.fgb").c_str());
  std::remove((f / "s_lines.fgb").c_str());

  // Links to older files in another folder, and to a file not there yet.
  spit(f / "elsewhere/s.fgb", "older\n");
  spit(f / "elsewhere/lines.fgb", "older\n");
  ASSERT_EQ(chmod((f / "elsewhere/s.fgb").c_str(), 0640), 0);
  ASSERT_EQ(symlink("elsewhere/s.fgb", (f / "s.fgb").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere/lines.fgb", (f / "s_lines.fgb").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere/new.fgb", (f / "t.fgb").c_str()), 0);
  for (const char* out : {"s.fgb", "t.fgb"}) {
    const InMemoryExport r =
        exportAsProgram({"-f", "FlatGeobuf", "--crs", "utm", "-o", f / out, f / "b.R57"});
    ASSERT_EQ(r.status, 0) << out << ": " << r.messages;
  }
  auto features = [](const std::string& path) {
    GDALAllRegister();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds) return -1L;
    const long n = static_cast<long>(ds->GetLayer(0)->GetFeatureCount());
    GDALClose(ds);
    return n;
  };
  EXPECT_EQ(features(f / "elsewhere/s.fgb"), 20);
  EXPECT_EQ(features(f / "elsewhere/lines.fgb"), 1);
  EXPECT_EQ(features(f / "elsewhere/new.fgb"), 20);
  struct stat st {};
  ASSERT_EQ(stat((f / "elsewhere/s.fgb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const char* link : {"s.fgb", "s_lines.fgb", "t.fgb"}) {
    ASSERT_EQ(lstat((f / link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  // The files that were no links are beside the output's name.
  for (const char* file : {"s_comments.fgb", "t_lines.fgb", "t_comments.fgb"}) {
    ASSERT_EQ(lstat((f / file).c_str(), &st), 0) << file;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
  }
  // Nothing else beside them, in either folder.
  auto names = [](const std::string& dir) {
    std::vector<std::string> n;
    if (DIR* d = opendir(dir.c_str())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")))
          n.push_back(e->d_name);
      closedir(d);
    }
    std::sort(n.begin(), n.end());
    return n;
  };
  EXPECT_EQ(names(f.dir),
            (std::vector<std::string>{"b.R57", "elsewhere", "s.fgb", "s_comments.fgb",
                                      "s_lines.fgb", "t.fgb", "t_comments.fgb", "t_lines.fgb"}));
  EXPECT_EQ(names(f / "elsewhere"), (std::vector<std::string>{"lines.fgb", "new.fgb", "s.fgb"}));
}

// A disk that fills while GDAL writes: one line naming the output and the
// reason, and the older output as it was.
TEST(VxExportRuns, AFullDiskIsOneLineAndKeepsTheOlderOutput) {
  Folder f;
  Survey s(true);
  // Ten lines of 40 m, a metre apart.
  const double east = 1.0 / (111320.0 * std::cos(46.0 * M_PI / 180.0)), north = 1.0 / 111320.0;
  for (int line = 0; line < 10; ++line) {
    s.line(std::to_string(line).c_str(), 3, 0, 1);
    for (int i = 0; i < 40; ++i)
      s.reading(10 + (i * 7 + line * 13) % 50, 46.0 + line * north, 7.0 + i * east);
  }
  spit(f / "s.R57", s.bytes);
  for (const char* format : {"gpkg", "geotiff"}) {
    SCOPED_TRACE(format);
    // The disk holds half of what the file needs (the radius given, so
    // that the only messages are the failure's).
    ASSERT_EQ(exportAsProgram(
                  {"-f", format, "--cell", "0.1", "--radius", "2", "-o", f / "whole", f / "s.R57"})
                  .status,
              0);
    const size_t needed = slurp(f / "whole").size();
    spit(f / "out", "older\n");
    const InMemoryExport r = exportAsProgram(
        {"-f", format, "--cell", "0.1", "--radius", "2", "-o", f / "out", f / "s.R57"}, needed / 2);
    EXPECT_EQ(r.status, 1);
    const size_t first = r.messages.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.messages.rfind("vxexport: " + (f / "out") + ": cannot write", 0), 0u) << r.messages;
    EXPECT_LT(first, 200u) << r.messages;
    EXPECT_EQ(r.messages.substr(first + 1),
              "vxexport: " + (f / "out") + ": not written; the older file is left as it was\n");
    EXPECT_EQ(slurp(f / "out"), "older\n");
  }
  // On a device that refuses every write, the reason, at once.
  const InMemoryExport full = exportAsProgram({"-f", "svg", "-o", "/dev/full", f / "s.R57"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.messages, "vxexport: /dev/full: cannot write: No space left on device\n");
}

// A named pipe is read as a stream, as standard input is.
TEST(VxExportRuns, ANamedPipeIsReadAsAStream) {
  Folder f;
  const std::string data = walk(46.0, 7.0, 20).bytes;
  spit(f / "b.R57", data);
  ASSERT_EQ(mkfifo((f / "pipe").c_str(), 0600), 0);
  std::thread writer([&] { spit(f / "pipe", data); });
  const InMemoryExport r = exportAsProgram({"-o", f / "piped.csv", f / "pipe"});
  writer.join();
  EXPECT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(exportAsProgram({"-o", f / "file.csv", f / "b.R57"}).status, 0);
  std::vector<std::string> piped = csvRows(slurp(f / "piped.csv")),
                           file = csvRows(slurp(f / "file.csv"));
  ASSERT_EQ(piped.size(), 21u);
  ASSERT_EQ(file.size(), 21u);
  for (size_t i = 1; i < file.size(); ++i)  // but for the file's name
    EXPECT_EQ(piped[i].substr(piped[i].find(',')), file[i].substr(file[i].find(',')));
}

// A channel the files do not have is a mistake in the command (2) in
// every format, with or without -o.
TEST(VxExportRuns, AnUnknownChannelIsAUsageError) {
  Folder f;
  spit(f / "b.R57", walk(46.0, 7.0).bytes);
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--channel", "bogus"},
        {"--channel=bogus", "-o", f / "out.csv"},
        {"-f", "geotiff", "--cell", "1", "--channel=foo", "-o", f / "out.tif"},
        {"-f", "map", "--channel=foo", "-o", f / "out.svg"}}) {
    args.push_back(f / "b.R57");
    const InMemoryExport r = exportAsProgram(args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.messages.find("no channel '"), std::string::npos) << r.messages;
  }
}

// A file's records handed over one at a time as the file grows give the
// rows, in the same places, that a walk of the whole file gives, and give
// them while the file is still growing.
TEST(VxExportRuns, ARecordAtATimeAsTheFileGrows) {
  Survey s(true);
  s.line("0", 3, 0, 1);
  for (int i = 0; i < 30; ++i) s.reading(10 + i, 46.0, 7.0 + i * 1.3e-5);
  s.comment("fence");
  s.line("5", 0, 30, -1);
  for (int i = 0; i < 30; ++i) s.reading(10 + i, 46.00005, 7.0004 - i * 1.3e-5);
  struct Rows : RowSink {
    std::vector<Row> rows;
    void row(const Row& r) override { rows.push_back(r); }
  };
  PositionRules rules;
  Rows whole;
  {
    PlacedRows placed(rules, whole);
    BufferSource source(s.bytes.data(), s.bytes.size());
    FileCounts counts;
    std::string error;
    ASSERT_TRUE(walkFile(source, "f", WalkOptions(), placed, counts, &error)) << error;
    placed.finish();
  }
  Rows grown;
  PositionedRecords records("f", rules, WalkOptions(), grown);
  long pos = 0;
  size_t halfway = 0;
  // The file as it stands after each reading record: whatever was
  // written, up to the end of the last whole record.
  for (size_t size = kRecordLength; size <= s.bytes.size(); size += kRecordLength) {
    if (s.bytes[size - kRecordLength] != 'T' && size != s.bytes.size()) continue;
    BufferSource source(s.bytes.data(), size);
    RecordReader reader(source, pos);
    Item item;
    while (reader.next(item)) {
      std::string error;
      if (item.pos == 0)
        ASSERT_TRUE(records.start(item, &error)) << error;
      else
        records.record(item);
    }
    pos = reader.position();
    if (size * 2 <= s.bytes.size()) halfway = grown.rows.size();
  }
  records.finish();
  EXPECT_GT(halfway, 10u);  // rows came out while the file grew
  ASSERT_EQ(grown.rows.size(), whole.rows.size());
  for (size_t i = 0; i < whole.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grown.rows[i].record, whole.rows[i].record);
    EXPECT_EQ(grown.rows[i].position.how, whole.rows[i].position.how);
    EXPECT_EQ(grown.rows[i].position.latitude, whole.rows[i].position.latitude);
    EXPECT_EQ(grown.rows[i].position.longitude, whole.rows[i].position.longitude);
  }
  EXPECT_EQ(records.counts().readings, 60);
  EXPECT_EQ(records.placed().unplaced, 0);
}

}  // namespace
