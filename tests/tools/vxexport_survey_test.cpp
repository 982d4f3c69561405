// vxexport from the field file to a map: positions in a UTM zone against
// PROJ's own figures, local coordinates from line and station, the XYZ
// text, the GeoPackage's layers, a grid that reproduces a plane at the
// readings, profiles that break where the stations jump, and the requests
// it refuses.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "crs.h"
#include "export_run.h"
#include "gis.h"
#include "gis/grid.h"
#include "options.h"
#include "output_file.h"
#include "survey_points.h"
#include "tools/export_in_memory.h"
#include "tools/survey_image.h"

namespace {

struct Exported {
  int status = -1;
  bool failed = false;
  std::string text, messages;
  std::vector<std::vector<std::string>> rows;  // the text split at commas or blanks
  std::string at(size_t row, const std::string& column) const {
    for (size_t c = 0; c < rows.at(0).size(); ++c)
      if (rows[0][c] == column) return rows.at(row).at(c);
    ADD_FAILURE() << "no column " << column;
    return "";
  }
};

// The n names after `name` in a header.
std::string after(const std::vector<std::string>& head, const std::string& name, size_t n) {
  std::string out;
  for (size_t i = 0; i + n < head.size(); ++i)
    if (head[i] == name)
      for (size_t k = 1; k <= n; ++k) out += (k > 1 ? " " : "") + head[i + k];
  return out;
}

class Export {
 public:
  Export() {
    char d[] = "/tmp/vxexport-survey-XXXXXX";
    EXPECT_NE(mkdtemp(d), nullptr);
    dir = d;
  }
  ~Export() {
    for (const char* f : {"/030509A.R57", "/out.gpkg", "/out.tif"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
  }
  Exported run(const std::string& bytes, std::vector<std::string> args,
               const std::string& gdal = "") {
    const std::string path = dir + "/030509A.R57";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    args.push_back(path);
    const Options o = exportOptions(args);
    const InMemoryExport run = exportInMemory(o, {gdal.empty() ? "" : dir + "/" + gdal});
    Exported r;
    r.status = run.status;
    r.failed = run.failed;
    r.text = run.out;
    r.messages = run.messages;
    std::istringstream lines(r.text);
    const char sep = o.format == Format::Xyz ? ' ' : ',';
    for (std::string l; std::getline(lines, l);) r.rows.push_back(csvFields(l, sep));
    return r;
  }
  std::string dir;
};

// Three lines walked east and back at 10 m spacing, a fix at every reading;
// the last line has a single positioned reading. lon0 is that of the first
// fix.
Survey gridSurvey(double lat0, double lon0) {
  Survey s(true);
  const double dLat = 10.0 / 111320.0, dLon = 1.0 / (111320.0 * std::cos(lat0 * M_PI / 180.0));
  s.line("100", 3, 0, 1);
  for (int i = 0; i < 5; ++i) s.reading(10 + i, lat0, lon0 + i * dLon);
  s.comment("Fence");
  s.line("110", 0, 4, -1);
  for (int i = 4; i >= 0; --i) s.reading(20 + i, lat0 + dLat, lon0 + i * dLon);
  s.line("120", 3, 0, 1);
  s.reading(30, lat0 + 2 * dLat, lon0);
  s.second += 5;
  s.reading(31);  // no fix near it
  return s;
}

TEST(VxExportMap, UtmZonesAgainstProjInBothHemispheresAndAcrossAZoneEdge) {
  struct Case {
    double lat, lon;
    int epsg;
    double e, n;  // cs2cs EPSG:4326 EPSG:<epsg>
  };
  const Case cases[] = {
      {46.0, 7.0, 32632, 345136.427, 5095992.171},   {-33.9, 18.4, 32734, 259583.222, 6245888.045},
      {40.7, -74.0, 32618, 584482.352, 4505935.869}, {-22.9, -43.2, 32723, 684623.673, 7466421.401},
      {60.0, 5.0, 32632, 276979.926, 6658157.202},   // southern Norway's wide zone
      {78.0, 15.0, 32633, 500000.000, 8658369.586},  // Svalbard's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    EXPECT_EQ(utmEpsg(c.lat, c.lon), c.epsg);
    std::string error;
    const std::unique_ptr<Projection> p = openProjection(c.epsg, &error);
    ASSERT_TRUE(p) << error;
    double e, n;
    ASSERT_TRUE(p->forward(c.lat, c.lon, &e, &n));
    EXPECT_NEAR(e, c.e, 0.002);
    EXPECT_NEAR(n, c.n, 0.002);
  }

  // A survey across the edge of zones 32 and 33 is in the zone of its
  // centre (its first fix lies in the other), in the CSV and the XYZ alike.
  Survey s(true);
  s.line("1", 3, 0, 1);
  s.reading(10, 51.5, 12.001);
  s.reading(11, 51.5, 11.999);
  s.reading(12, 51.5, 11.997);
  Export x;
  const Exported csv = x.run(s.bytes, {"--crs", "utm"});
  ASSERT_EQ(csv.status, 0) << csv.messages;
  EXPECT_EQ(after(csv.rows[0], "longitude", 2), "easting northing");
  EXPECT_NEAR(std::stod(csv.at(1, "easting")), 708286.264, 0.002);
  EXPECT_NEAR(std::stod(csv.at(1, "northing")), 5709699.830, 0.002);
  EXPECT_NEAR(std::stod(csv.at(2, "easting")), 708147.481, 0.002);
  EXPECT_NEAR(std::stod(csv.at(2, "northing")), 5709694.138, 0.002);
  EXPECT_NEAR(std::stod(csv.at(3, "easting")), 708008.698, 0.002);
  EXPECT_NEAR(std::stod(csv.at(3, "northing")), 5709688.450, 0.002);
  const Exported xyz = x.run(s.bytes, {"--crs", "utm", "-f", "xyz"});
  ASSERT_EQ(xyz.status, 0) << xyz.messages;
  EXPECT_NE(xyz.text.find("/ Coordinates: WGS 84 / UTM zone 32N (EPSG:32632)\n"), std::string::npos)
      << xyz.text;
  ASSERT_EQ(xyz.rows.size(), 8u) << xyz.text;
  EXPECT_EQ(xyz.rows[4], (std::vector<std::string>{"Line", "1"}));
  EXPECT_NEAR(std::stod(xyz.rows[5][0]), 708286.264, 0.002);
  EXPECT_NEAR(std::stod(xyz.rows[5][1]), 5709699.830, 0.002);
  EXPECT_EQ(xyz.rows[5][2], "0");
  EXPECT_EQ(xyz.rows[5][3], "36001.00");  // seconds since midnight
}

// North and south lines at x = their name, east and west lines at y = theirs.
TEST(VxExportMap, LocalCoordinatesFromLineAndStation) {
  Survey s(false);
  s.line("10", 2, 100, 5);  // north
  s.reading(10);
  s.reading(11);
  s.line("20", 0, 50, -2.5);  // west
  s.reading(12);
  s.reading(13);
  s.line("-7.5", 1, 0, 1);  // south
  s.reading(14);
  Export x;
  const Exported csv = x.run(s.bytes, {"--crs", "local"});
  ASSERT_EQ(csv.status, 0) << csv.messages;
  EXPECT_EQ(csv.messages, "");
  EXPECT_EQ(after(csv.rows[0], "longitude", 2), "x y");
  const char* want[][2] = {
      {"10", "100"}, {"10", "105"}, {"50", "20"}, {"47.5", "20"}, {"-7.5", "0"}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(csv.at(i + 1, "x"), want[i][0]) << i;
    EXPECT_EQ(csv.at(i + 1, "y"), want[i][1]) << i;
  }
  // The XYZ: a section for each line, the channels after station and time,
  // "*" for a channel the reading has not.
  const Exported xyz = x.run(s.bytes, {"--crs", "local", "-f", "xyz"});
  ASSERT_EQ(xyz.status, 0) << xyz.messages;
  ASSERT_EQ(xyz.rows.size(), 4u + 3 + 5) << xyz.text;
  EXPECT_EQ(xyz.rows[3][0], "/");
  EXPECT_EQ(std::vector<std::string>(xyz.rows[3].begin() + 1, xyz.rows[3].begin() + 5),
            (std::vector<std::string>{"x", "y", "station", "time_s"}));
  EXPECT_EQ(xyz.text.substr(xyz.text.find("\nLine 20\n") + 9, 18), "50 20 50 36003.00 ");
  EXPECT_EQ(xyz.rows[4], (std::vector<std::string>{"Line", "10"}));
  EXPECT_EQ(xyz.rows[5].size(), xyz.rows[3].size() - 1);  // one value a column
  EXPECT_EQ(xyz.rows[7], (std::vector<std::string>{"Line", "20"}));

  // A line name that is no number: an error that names it, nothing kept.
  Survey bad(false);
  bad.line("A7", 2, 0, 1);
  bad.reading(10);
  const Exported r = x.run(bad.bytes, {"--crs", "local"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.messages.find("line 'A7'"), std::string::npos) << r.messages;
}

TEST(VxExportMap, GeoPackageLayersInTheSurveysZone) {
  const Survey s = gridSurvey(-33.9, 18.4);
  Export x;
  const Exported r = x.run(s.bytes, {"--crs", "utm", "-f", "gpkg"}, "out.gpkg");
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.messages.find("1 of 13 rows have no position"), std::string::npos) << r.messages;
  GDALDataset* ds = static_cast<GDALDataset*>(
      GDALOpenEx((x.dir + "/out.gpkg").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
  ASSERT_NE(ds, nullptr);
  OGRLayer* readings = ds->GetLayerByName("readings");
  OGRLayer* lines = ds->GetLayerByName("lines");
  OGRLayer* comments = ds->GetLayerByName("comments");
  ASSERT_TRUE(readings && lines && comments);
  EXPECT_EQ(readings->GetFeatureCount(), 11);
  EXPECT_EQ(lines->GetFeatureCount(), 2);  // the third has one positioned reading
  EXPECT_EQ(comments->GetFeatureCount(), 1);
  const char* code = readings->GetSpatialRef()->GetAuthorityCode(nullptr);
  EXPECT_STREQ(code, "32734");

  OGRFeature* f = readings->GetNextFeature();
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(f->GetFieldAsDouble("easting"), 259583.222, 0.002);
  EXPECT_NEAR(f->GetFieldAsDouble("northing"), 6245888.045, 0.002);
  EXPECT_NEAR(f->GetGeometryRef()->toPoint()->getX(), 259583.222, 0.002);
  EXPECT_STREQ(f->GetFieldAsString("line"), "100");
  EXPECT_EQ(f->GetFieldAsDouble("station"), 0.0);
  OGRFeature::DestroyFeature(f);
  lines->ResetReading();
  f = lines->GetNextFeature();
  OGRFeature* g = lines->GetNextFeature();
  ASSERT_TRUE(f && g);
  EXPECT_STREQ(f->GetFieldAsString("line"), "100");
  EXPECT_STREQ(g->GetFieldAsString("line"), "110");
  EXPECT_STREQ(g->GetFieldAsString("direction"), "W");
  EXPECT_EQ(g->GetFieldAsDouble("first_station"), 4.0);
  EXPECT_EQ(g->GetFieldAsDouble("last_station"), 0.0);
  EXPECT_EQ(g->GetFieldAsInteger("readings"), 5);
  EXPECT_EQ(g->GetGeometryRef()->toLineString()->getNumPoints(), 5);
  OGRFeature::DestroyFeature(f);
  OGRFeature::DestroyFeature(g);
  f = comments->GetNextFeature();
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetFieldAsString("comment"), "Fence");
  OGRFeature::DestroyFeature(f);
  GDALClose(ds);
}

// Readings on lines 2 m apart whose values lie on a plane: every method
// gives the plane back at the readings, NaN beyond the search radius.
TEST(VxExportMap, AGridOfAPlaneReproducesItAtTheReadings) {
  ChannelColumns cols;
  cols.add(thisModel());
  SurveyPoints pts(cols);
  auto plane = [](double x, double y) { return 3.0 + 0.5 * x - 0.25 * y; };
  auto add = [&](double x, double y, double v) { pts.add(x, y, 0, static_cast<float>(v)); };
  for (int y = 0; y <= 10; y += 2)
    for (int x = 0; x <= 20; ++x) add(x, y, plane(x, y));
  add(40, 0, plane(40, 0));  // a lone reading far out
  Export x;
  const std::string path = x.dir + "/out.tif";
  for (GridAlgorithm a :
       {GridAlgorithm::InverseDistance, GridAlgorithm::Nearest, GridAlgorithm::Linear}) {
    SCOPED_TRACE(static_cast<int>(a));
    GridRequest req;
    req.cell = 1.0;
    req.radius = 3.0;
    req.algorithm = a;
    req.epsg = 32632;
    std::string error;
    ASSERT_TRUE(writeGeoTiff(pts, cols, req, path, &error)) << error;
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->GetRasterCount(), 1);  // only the channel with values
    double t[6];
    ds->GetGeoTransform(t);
    EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{-0.5, 1, 0, 10.5, 0, -1}));
    EXPECT_EQ(ds->GetRasterXSize(), 41);
    EXPECT_EQ(ds->GetRasterYSize(), 11);
    EXPECT_STREQ(ds->GetSpatialRef()->GetAuthorityCode(nullptr), "32632");
    GDALRasterBand* band = ds->GetRasterBand(1);
    EXPECT_EQ(band->GetDescription(), cols.names()[0]);
    std::vector<float> v(41 * 11);
    ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, 41, 11, v.data(), 41, 11, GDT_Float32, 0, 0), CE_None);
    for (int y = 0; y <= 10; y += 2)
      for (int xx = 0; xx <= 20; ++xx)
        EXPECT_NEAR(v[(10 - y) * 41 + xx], plane(xx, y), 1e-4) << xx << "," << y;
    // 10 m from any reading; linear interpolation fills the triangles
    // between the readings whatever their size.
    EXPECT_EQ(std::isnan(v[5 * 41 + 30]), a != GridAlgorithm::Linear);
    GDALClose(ds);
  }

  // A grid beyond 10^8 cells is refused, and says why.
  GridShape shape;
  std::string error;
  EXPECT_FALSE(gridShape({0.0, 200000.0, 0.0, 1000.0}, 2, 1.0, &shape, &error));
  EXPECT_NE(error.find("200001 by 1001 cells"), std::string::npos) << error;
}

// The points are kept packed: every position comes back to well under a
// micrometre, in full blocks and in the one being filled, over a survey
// tens of kilometres across, a line that keeps one easting, and a jump.
TEST(VxExportMap, SurveyPointsKeepTheirPositions) {
  ChannelColumns cols;
  cols.add(thisModel());
  SurveyPoints pts(cols);
  std::vector<double> xs, ys;
  for (int i = 0; i < 1000; ++i) {
    const double x = i < 300 ? 612345.678 : 500000 + i * 37.123456789 + (i == 700 ? 40000 : 0);
    const double y = 5712345.0 + 20000 * std::sin(i * 0.01) + i * 1e-7;
    xs.push_back(x);
    ys.push_back(y);
    pts.add(x, y, 0, static_cast<float>(i));
  }
  ASSERT_EQ(pts.size(), 1000u);
  // Each point within a step of 2^-32 of the extent of the 256 points
  // around it: 0.23 um for a kilometre.
  for (size_t b = 0; b < pts.size(); b += 256) {
    const size_t e = std::min(pts.size(), b + 256);
    auto span = [&](const std::vector<double>& v) {
      const auto [lo, hi] = std::minmax_element(v.begin() + b, v.begin() + e);
      return *hi - *lo;
    };
    const double sx = span(xs) / 4294967295.0, sy = span(ys) / 4294967295.0;
    for (size_t i = b; i < e; ++i) {
      ASSERT_LE(std::fabs(pts.x(i) - xs[i]), sx + 1e-9) << i;
      ASSERT_LE(std::fabs(pts.y(i) - ys[i]), sy + 1e-9) << i;
      ASSERT_EQ(pts.value(i, 0), static_cast<float>(i));
    }
  }
  EXPECT_EQ(pts.x(299), 612345.678);  // a block along one easting
  EXPECT_EQ(pts.x(999), xs[999]);     // not yet packed
  const SurveyPoints::Bounds box = pts.bounds();
  EXPECT_NEAR(box.west, 500000 + 300 * 37.123456789, 1e-5);
  EXPECT_NEAR(box.east, 612345.678, 1e-9);
  EXPECT_NEAR(box.north - box.south,
              *std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()),
              1e-5);
}

TEST(VxExportMap, ProfilesBreakWhereTheStationsJumpOrStepBack) {
  Survey s(false);
  s.line("1", 3, 0, 1);
  s.reading(10);
  s.reading(11);
  s.reading(12);
  s.station(20);  // set by hand: a jump
  s.reading(13);
  s.reading(14);
  s.station(15);  // and back
  s.reading(15);
  s.reading(16);
  Export x;
  const Exported r = x.run(s.bytes, {"-f", "svg"});
  ASSERT_EQ(r.status, 0) << r.messages;
  const size_t at = r.text.find("\" d=\"", r.text.find("<path class=\"c"));
  ASSERT_NE(at, std::string::npos) << r.text;
  const std::string d = r.text.substr(at + 5, r.text.find('"', at + 5) - at - 5);
  int moves = 0, lines = 0;
  for (char c : d) moves += c == 'M', lines += c == 'L';
  EXPECT_EQ(moves, 3) << d;
  EXPECT_EQ(lines, 4) << d;
}

// Two files grid as one survey; a grid that cannot be made leaves an older
// file of that name as it was, and nothing beside it.
TEST(VxExportMap, SeveralFilesOneGridAndAFailedGridKeepsTheOlderFile) {
  Export x;
  Survey a(false), b(false);
  a.line("0", 3, 0, 1);
  for (int i = 0; i < 5; ++i) a.reading(10 + i);
  b.line("10", 3, 0, 1);
  for (int i = 0; i < 5; ++i) b.reading(20 + i);
  const std::string pa = x.dir + "/A.R57", pb = x.dir + "/B.R57", tif = x.dir + "/out.tif";
  for (const auto& [path, bytes] : {std::pair{pa, a.bytes}, std::pair{pb, b.bytes}}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  auto run = [&](std::vector<const char*> argv) {
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), o, &error), Parsed::Run);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const int status = exportToOutput(o, quiet, false);
    std::fclose(quiet);
    return status;
  };
  ASSERT_EQ(
      run({"vxexport", "-f", "geotiff", "--cell", "1", "-o", tif.c_str(), pa.c_str(), pb.c_str()}),
      0);
  GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(tif.c_str(), GA_ReadOnly));
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->GetRasterXSize(), 5);
  EXPECT_EQ(ds->GetRasterYSize(), 11);  // lines 0 and 10
  GDALClose(ds);

  std::FILE* f = std::fopen(tif.c_str(), "wb");
  std::fputs("older", f);
  std::fclose(f);
  std::remove(pb.c_str());
  std::FILE* none = std::fopen(pa.c_str(), "wb");  // no lines: nothing to grid
  std::fwrite(Survey(false).bytes.data(), 1, Survey(false).bytes.size(), none);
  std::fclose(none);
  EXPECT_EQ(run({"vxexport", "-f", "geotiff", "--cell", "1", "-o", tif.c_str(), pa.c_str()}), 1);
  f = std::fopen(tif.c_str(), "rb");
  char text[16] = {};
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 5u);
  std::fclose(f);
  EXPECT_STREQ(text, "older");
  std::remove(pa.c_str());
  std::remove(tif.c_str());
  EXPECT_EQ(rmdir(x.dir.c_str()), 0) << "something was left beside the output";
  mkdir(x.dir.c_str(), 0700);
}

TEST(VxExportMap, RequestsItRefuses) {
  Export x;
  const Exported r = x.run(Survey(false).bytes, {"--crs", "utm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.messages.find("try --crs local"), std::string::npos) << r.messages;
  const Exported geographic = x.run(Survey(false).bytes, {"--crs", "EPSG:4326"});
  EXPECT_EQ(geographic.status, 2);
  EXPECT_NE(geographic.messages.find("not a projected"), std::string::npos);
  // Nothing to grid: no position and no line.
  const Exported empty = x.run(Survey(false).bytes, {"-f", "geotiff", "--cell", "1"}, "out.tif");
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(empty.failed);

  // A position PROJ cannot transform (the North Pole in the Antarctic's
  // polar stereographic system): that row has no easting, the rest are kept.
  Survey polar(true);
  polar.line("1", 3, 0, 1);
  polar.reading(10, 90.0, 0.0);
  polar.second += 10;
  polar.reading(11, -75.0, 0.0);
  const Exported p = x.run(polar.bytes, {"--crs", "EPSG:3031"});
  EXPECT_EQ(p.status, 1);
  EXPECT_FALSE(p.failed);
  EXPECT_NE(p.messages.find("1 position that PROJ cannot transform to WGS 84 / Antarctic"),
            std::string::npos)
      << p.messages;
  ASSERT_EQ(p.rows.size(), 3u) << p.text;
  EXPECT_EQ(p.at(1, "easting"), "");
  EXPECT_NE(p.at(2, "easting"), "");

  // A map of a channel the files do not have: the ones they have are named.
  Survey local(false);
  local.line("1", 3, 0, 1);
  local.reading(10);
  local.reading(11);
  const Exported map = x.run(local.bytes, {"-f", "map", "--channel", "cond"});
  EXPECT_EQ(map.status, 2);
  EXPECT_NE(map.messages.find("no channel 'cond' in these files ("), std::string::npos)
      << map.messages;
  const Exported drawn = x.run(local.bytes, {"-f", "map"});
  EXPECT_EQ(drawn.status, 0) << drawn.messages;
  EXPECT_NE(drawn.text.find("</svg>"), std::string::npos);

  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  const Case bad[] = {
      {{"vxexport", "--crs", "mercator", "a.R57"}, "unknown coordinate system 'mercator'"},
      {{"vxexport", "--crs", "EPSG:", "a.R57"}, "unknown coordinate system"},
      {{"vxexport", "-f", "geotiff", "a.R57"}, "needs --cell"},
      {{"vxexport", "-f", "geotiff", "--cell", "0", "a.R57"}, "--cell takes a positive number"},
      {{"vxexport", "-f", "geotiff", "--cell=-2", "a.R57"}, "--cell takes a positive number"},
      {{"vxexport", "-f", "geotiff", "--cell", "1", "--radius", "x", "a.R57"}, "--radius takes"},
      {{"vxexport", "-f", "geotiff", "--cell", "1", "--crs", "wgs84", "a.R57"}, "not in degrees"},
      {{"vxexport", "-f", "map", "--crs", "wgs84", "a.R57"}, "not in degrees"},
      {{"vxexport", "-f", "geotiff", "--cell", "1", "--algorithm", "kriging", "a.R57"},
       "--algorithm takes idw, nearest or linear, not 'kriging'"},
  };
  for (const Case& c : bad) {
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions(static_cast<int>(c.args.size()), c.args.data(), o, &error), Parsed::Bad)
        << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
