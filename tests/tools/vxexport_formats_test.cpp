// vxexport's files for GIS programs, read back with GDAL: the GeoPackage's
// date-and-time fields (the logger's clock and the GPS's UTC), GDAL's other
// vector formats by their drivers' names with field names they can hold,
// the XYZ's time as a number and its channel columns, what the stations
// measure, a grid's default search radius from the line spacing, linear
// interpolation in tiles, and the plan-view map's layout at every shape.
#include <dirent.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "data_file_builder.h"
#include "export_run.h"
#include "gis.h"
#include "gis/gpkg_writer.h"
#include "gis/grid.h"
#include "map_layout.h"
#include "map_svg.h"
#include "options.h"
#include "output_file.h"
#include "scenario/logging_rig.h"
#include "station_unit.h"
#include "survey_points.h"
#include "survey_spacing.h"
#include "tools/export_in_memory.h"

namespace {

pc::date may(int day) {
  return dayOf(2026, 5, day);
}

// A plain reading whose first field is -value.
std::string plain(int value) {
  return meterString(plainStatus(), -value);
}

// A folder of its own for each test, with the data file in it.
class Folder {
 public:
  Folder() {
    char d[] = "/tmp/vxexport-formats-XXXXXX";
    EXPECT_NE(mkdtemp(d), nullptr);
    dir = d;
  }
  ~Folder() {
    for (const std::string& f : files()) std::remove((dir + "/" + f).c_str());
    rmdir(dir.c_str());
  }
  std::string put(const DataFileBuilder& f, const char* name = "030509A.R57") {
    const std::string path = dir + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    std::fclose(out);
    return path;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir;
};

// The text of an export to memory (the plain formats).
std::string exportText(const std::string& path, std::vector<std::string> args,
                       std::string* messages = nullptr) {
  args.push_back(path);
  const InMemoryExport r = exportInMemory(exportOptions(args));
  EXPECT_EQ(r.status, 0);
  if (messages) *messages = r.messages;
  return r.out;
}

GDALDataset* openVector(const std::string& path) {
  return static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
}

// A survey of two lines walked east and back, a fix with every reading;
// the logger's clock on local time two hours ahead of UTC, the second line
// started after local midnight (still the day before in UTC).
DataFileBuilder twoLines() {
  DataFileBuilder f;
  const double lat = 46.0, dLon = 1.0 / (111320.0 * std::cos(lat * M_PI / 180.0));
  f.line("10", 3, 0, 1, may(3), timeOfDay(23, 59, 50));
  for (int i = 0; i < 4; ++i) {
    f.gps(ggaSentence(21, 59, 51 + i, lat, 7.0 + i * dLon), timeOfDay(23, 59, 51 + i));
    f.reading(plain(10 + i), timeOfDay(23, 59, 51 + i));
  }
  f.comment("Fence", timeOfDay(23, 59, 55));
  f.line("20", 0, 3, -1, may(4), timeOfDay(0, 0, 30));
  for (int i = 0; i < 4; ++i) {
    f.gps(ggaSentence(22, 0, 31 + i, lat + 20.0 / 111320.0, 7.0 + (3 - i) * dLon),
          timeOfDay(0, 0, 31 + i, 50));
    f.reading(plain(20 + i), timeOfDay(0, 0, 31 + i, 50));
  }
  return f;
}

TEST(VxExportFormats, GeoPackageTimesAreDateTimesTheGpsOnesInUtc) {
  Folder d;
  const std::string in = d.put(twoLines()), out = d.dir + "/survey.gpkg";
  const InMemoryExport r = exportAsProgram({"-f", "GPKG", "--crs", "utm", "-o", out, in});
  ASSERT_EQ(r.status, 0) << r.messages;
  GDALDataset* ds = openVector(out);
  ASSERT_NE(ds, nullptr);
  OGRLayer* readings = ds->GetLayerByName("readings");
  ASSERT_NE(readings, nullptr);
  OGRFeatureDefn* defn = readings->GetLayerDefn();
  for (const char* f : {"datetime", "gps_time"}) {
    const int i = defn->GetFieldIndex(f);
    ASSERT_GE(i, 0) << f;
    EXPECT_EQ(defn->GetFieldDefn(i)->GetType(), OFTDateTime) << f;
  }
  EXPECT_LT(defn->GetFieldIndex("date"), 0);
  EXPECT_LT(defn->GetFieldIndex("time"), 0);
  EXPECT_EQ(defn->GetFieldDefn(defn->GetFieldIndex("station"))->GetType(), OFTReal);

  // The GPS's time is that of its clock: the second line's fixes came
  // half a second before the logger stamped them.
  struct Want {
    int day, hour, minute;
    float second;
    int utcDay, utcHour, utcMinute;
    float utcSecond;
  };
  const Want want[] = {{3, 23, 59, 51, 3, 21, 59, 51}, {4, 0, 0, 31.5f, 3, 22, 0, 31}};
  for (const auto& [fid, w] : {std::pair{1, want[0]}, std::pair{5, want[1]}}) {
    OGRFeature* f = readings->GetFeature(fid);
    ASSERT_NE(f, nullptr) << fid;
    int y, mo, dd, h, mi, tz;
    float s;
    ASSERT_TRUE(
        f->GetFieldAsDateTime(f->GetFieldIndex("datetime"), &y, &mo, &dd, &h, &mi, &s, &tz));
    EXPECT_EQ(std::vector<int>({y, mo, dd, h, mi, tz}),
              std::vector<int>({2026, 5, w.day, w.hour, w.minute, 0}))
        << "the logger's clock, in no time zone";
    EXPECT_NEAR(s, w.second, 0.001);
    ASSERT_TRUE(
        f->GetFieldAsDateTime(f->GetFieldIndex("gps_time"), &y, &mo, &dd, &h, &mi, &s, &tz));
    EXPECT_EQ(std::vector<int>({y, mo, dd, h, mi, tz}),
              std::vector<int>({2026, 5, w.utcDay, w.utcHour, w.utcMinute, 100}))
        << "UTC, the day before after local midnight";
    EXPECT_NEAR(s, w.utcSecond, 0.001);
    OGRFeature::DestroyFeature(f);
  }
  // The lines' first and last times, the comment's.
  OGRLayer* lines = ds->GetLayerByName("lines");
  OGRFeature* l = lines->GetFeature(2);
  ASSERT_NE(l, nullptr);
  EXPECT_STREQ(l->GetFieldAsString("first_time"), "2026/05/04 00:00:31.500");
  EXPECT_STREQ(l->GetFieldAsString("last_time"), "2026/05/04 00:00:34.500");
  OGRFeature::DestroyFeature(l);
  OGRFeature* c = ds->GetLayerByName("comments")->GetNextFeature();
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetFieldAsString("datetime"), "2026/05/03 23:59:55");
  OGRFeature::DestroyFeature(c);
  GDALClose(ds);
}

TEST(VxExportFormats, GdalDriversByNameWithTheGeoPackagesLayers) {
  Folder d;
  const std::string in = d.put(twoLines());
  // A shapefile: three of them, beside each other, with field names of ten
  // characters at most, distinct, as the README lists them.
  InMemoryExport r = exportAsProgram({"-f", "ESRI Shapefile", "-o", d.dir + "/survey.shp", in});
  ASSERT_EQ(r.status, 0) << r.messages;
  for (const char* layer : {"survey", "survey_lines", "survey_comments"}) {
    SCOPED_TRACE(layer);
    GDALDataset* ds = openVector(d.dir + "/" + layer + ".shp");
    ASSERT_NE(ds, nullptr);
    OGRFeatureDefn* defn = ds->GetLayer(0)->GetLayerDefn();
    std::set<std::string> names;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      const std::string n = defn->GetFieldDefn(i)->GetNameRef();
      EXPECT_LE(n.size(), 10u) << n;
      EXPECT_TRUE(names.insert(n).second) << n;
    }
    EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), layer == std::string("survey")         ? 8
                                                  : layer == std::string("survey_lines") ? 2
                                                                                         : 1);
    if (layer == std::string("survey")) {
      OGRFeature* f = ds->GetLayer(0)->GetFeature(0);
      EXPECT_STREQ(f->GetFieldAsString("datetime"), "2026-05-03T23:59:51.00");
      EXPECT_STREQ(f->GetFieldAsString("gps_time"), "2026-05-03T21:59:51.00Z");
      EXPECT_STREQ(f->GetFieldAsString("fix_qual"), "1");
      OGRFeature::DestroyFeature(f);
    }
    if (layer == std::string("survey_lines")) {
      EXPECT_GE(defn->GetFieldIndex("first_stn"), 0);
    }
    GDALClose(ds);
  }
  for (const char* ext : {".dbf", ".shx", ".prj", ".cpg"})
    EXPECT_EQ(access((d.dir + "/survey_lines" + ext).c_str(), F_OK), 0) << ext;

  // KML, in any case, and an output without an extension gets the driver's.
  r = exportAsProgram({"-f", "kml", "-o", d.dir + "/survey", in});
  ASSERT_EQ(r.status, 0) << r.messages;
  GDALDataset* kml = openVector(d.dir + "/survey.kml");
  ASSERT_NE(kml, nullptr);
  EXPECT_EQ(kml->GetLayerCount(), 3);
  GDALClose(kml);
  // FlatGeobuf, by its own name; GTiff for the grid.
  EXPECT_EQ(
      exportAsProgram({"-f", "FlatGeobuf", "--crs", "utm", "-o", d.dir + "/s.fgb", in}).status, 0);
  EXPECT_EQ(exportAsProgram({"-f", "GTiff", "--cell", "1", "-o", d.dir + "/s.tif", in}).status, 0);
  const std::vector<std::string> made = d.files();
  for (const char* f : {"s.fgb", "s_lines.fgb", "s_comments.fgb", "s.tif", "survey.kml"})
    EXPECT_NE(std::find(made.begin(), made.end(), f), made.end()) << f;
  for (const std::string& f : made) EXPECT_NE(f.rfind(".vxexport", 0), 0u) << f;

  // What is refused, and that nothing is left of it.
  struct Refused {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Refused refused[] = {
      {{"-f", "NoSuchDriver", "-o", d.dir + "/x.y"}, 2, "no format named 'NoSuchDriver'"},
      {{"-f", "PostgreSQL", "-o", d.dir + "/x.y"}, 2, "ESRI Shapefile"},  // lists the drivers
      {{"-f", "DXF", "-o", d.dir + "/x.dxf"}, 2, "DXF format cannot hold the readings' values"},
      {{"-f", "ESRI Shapefile", "-o", d.dir + "/x.gpkg"}, 2, "ESRI Shapefile files end in .shp"},
      {{"-f", "KML", "--crs", "local", "-o", d.dir + "/x.kml"}, 2, "not local coordinates"},
      {{"-f", "FlatGeobuf", "-o", "/dev/null"}, 1, "writes 3 files"},
      {{"-f", "ESRI Shapefile", "-o", in.substr(0, in.size() - 4) + ".shp"}, 0, ""},
  };
  for (const Refused& c : refused) {
    std::vector<std::string> args = c.args;
    args.push_back(in);
    r = exportAsProgram(args);
    EXPECT_EQ(r.status, c.status) << args[1] << ": " << r.messages;
    EXPECT_NE(r.messages.find(c.says), std::string::npos) << r.messages;
  }
  const std::vector<std::string> after = d.files();
  for (const std::string& f : after) EXPECT_EQ(f.rfind("x.", 0), std::string::npos) << f;
}

TEST(VxExportFormats, ShortFieldNamesOfEveryModelAreDistinct) {
  ChannelColumns cols;
  for (int m = 0; m < kModelCount; ++m) cols.add(modelById(static_cast<ModelId>(m)));
  const ColumnTable table(cols, PlanarColumns::EastingNorthing);
  std::set<std::string> names;
  for (const Column& c : table.columns()) {
    const std::string n = fieldName(c.name, true);
    EXPECT_LE(n.size(), 10u) << c.name;
    EXPECT_TRUE(names.insert(n).second) << c.name << " as " << n;
  }
  EXPECT_EQ(fieldName("cond_V_mS_m", true), "condV_mS_m");
  EXPECT_EQ(fieldName("cond_H40_mS_m", true), "condH40mSm");
  EXPECT_EQ(fieldName("cond_H40_mS_m", false), "cond_H40_mS_m");
}

TEST(VxExportFormats, XyzTimeIsANumberAndEmptyChannelsAreLeftOut) {
  Folder d;
  const std::string in = d.put(twoLines());
  const std::string xyz = exportText(in, {"-f", "xyz", "--crs", "local"});
  std::istringstream lines(xyz);
  std::vector<std::string> text;
  for (std::string l; std::getline(lines, l);) text.push_back(l);
  ASSERT_GE(text.size(), 6u) << xyz;
  EXPECT_EQ(text[2],
            "/ Time: seconds since midnight at the start of 2026-05-03 (the logger's clock)");
  // Only the channels that the readings hold, as the CSV has them.
  const std::string csv = exportText(in, {});
  std::istringstream rows(csv);
  std::vector<std::vector<std::string>> table;
  for (std::string l; std::getline(rows, l);) {
    table.emplace_back(1);
    for (char c : l)
      if (c == ',')
        table.back().emplace_back();
      else
        table.back().back().push_back(c);
  }
  ChannelColumns cols;
  cols.add(thisModel());
  std::string header = "/ x y station time_s";
  for (const std::string& name : cols.names()) {
    const size_t c = std::find(table[0].begin(), table[0].end(), name) - table[0].begin();
    bool any = false;
    for (size_t r = 1; r < table.size(); ++r)
      any |= table[r][1] == "reading" && !table[r][c].empty();
    if (any) header += " " + name;
  }
  EXPECT_EQ(text[3], header);
  // Seconds since that midnight, past midnight too.
  EXPECT_EQ(text[5].substr(0, text[5].find(' ', text[5].find(' ', text[5].find(' ') + 1) + 1)),
            "0 10 0");
  EXPECT_NE(text[5].find(" 86391.00"), std::string::npos) << text[5];
  const auto second = std::find(text.begin(), text.end(), "Line 20");
  ASSERT_NE(second, text.end());
  EXPECT_NE((second + 1)->find(" 86431.50"), std::string::npos) << *(second + 1);
}

TEST(VxExportFormats, StationsAreMetresOnlyWhereTheSetupSaysSo) {
  const struct {
    int mode;
    double increment;
    int unitType;
    StationUnit want;
  } cases[] = {
      {0, 1.0, 0, StationUnit::Count},   // Auto, the setup's own increment: readings
      {0, -1.0, 0, StationUnit::Count},  // counting down
      {2, 1.0, 0, StationUnit::Count},   // Manual: triggers
      {0, 0.2, 0, StationUnit::Metres},  // an increment the operator set
      {1, 1.0, 0, StationUnit::Metres},  // Wheel: a wheel increment
      {1, 0.65, 1, StationUnit::Feet},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stationUnit(c.mode, c.unitType, c.increment), c.want) << c.mode << " " << c.increment;

  // The profile's axis and the local map's axes say which.
  for (const auto& [mode, inc, axis] :
       {std::tuple{0, 1.0f, "station"}, std::tuple{1, 0.5f, "station (m)"},
        std::tuple{0, 0.2f, "station (m)"}}) {
    SCOPED_TRACE(axis);
    DataFileBuilder f(false, mode);
    f.line("5", 3, 0, inc, may(3), timeOfDay(10, 0, 0));
    for (int i = 0; i < 3; ++i) f.reading(plain(10 + i), timeOfDay(10, 0, 1 + i));
    f.line("10", 0, 2 * inc, -inc, may(3), timeOfDay(10, 1, 0));
    for (int i = 0; i < 3; ++i) f.reading(plain(10 + i), timeOfDay(10, 1, 1 + i));
    Folder d;
    const std::string in = d.put(f);
    const std::string svg = exportText(in, {"-f", "svg"});
    EXPECT_NE(svg.find(std::string(">") + axis + "</text>"), std::string::npos);
    std::string messages;
    const std::string map = exportText(in, {"-f", "map", "--crs", "local"}, &messages);
    EXPECT_NE(map.find(std::string(">") + axis + "</text>"), std::string::npos) << map;
    EXPECT_NE(map.find(">line</text>"), std::string::npos);
  }
}

// Lines 5 m apart, readings 0.25 m apart along them, wobbling a little.
SurveyPoints& stripSurvey(SurveyPoints& pts, int lines, double length, double spacing) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  for (int l = 0; l < lines; ++l) {
    pts.lines.push_back({std::to_string(l), l % 2 ? 'W' : 'E', pts.size(), pts.size()});
    for (double x = 0; x <= length; x += 0.25) {
      const double px = l % 2 ? length - x : x;
      pts.add(500000 + px + jitter(random), 5000000 + l * spacing + jitter(random), 0,
              static_cast<float>(20 + std::sin(px / 7) * 5 + l));
    }
    pts.lines.back().end = pts.size();
  }
  return pts;
}

TEST(VxExportFormats, TheDefaultRadiusComesFromTheLineSpacing) {
  ChannelColumns cols;
  cols.add(thisModel());
  SurveyPoints pts(cols);
  stripSurvey(pts, 6, 40, 5.0);
  const SurveySpacing s = surveySpacing(pts);
  EXPECT_NEAR(s.lines, 5.0, 0.1);
  EXPECT_NEAR(s.readings, 0.25, 0.05);
  EXPECT_NEAR(defaultRadius(s, 0.5), 3.75, 0.1);
  EXPECT_EQ(defaultRadius(SurveySpacing{0, 0.25}, 0.5), 1.5);  // one line: three cells
  EXPECT_NE(radiusText(defaultRadius(s, 0.5), s, 0.5).find("three quarters of the line spacing"),
            std::string::npos);

  // The default grid has a value at every node between the lines and no
  // more than the radius beyond the readings.
  Folder d;
  const std::string path = d.dir + "/grid.tif";
  GridRequest req;
  req.cell = 0.5;
  req.radius = defaultRadius(s, 0.5);
  std::string error;
  ASSERT_TRUE(writeGeoTiff(pts, cols, req, path, &error)) << error;
  GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
  ASSERT_NE(ds, nullptr);
  const int nx = ds->GetRasterXSize(), ny = ds->GetRasterYSize();
  std::vector<float> v(static_cast<size_t>(nx) * ny);
  ASSERT_EQ(
      ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, nx, ny, v.data(), nx, ny, GDT_Float32, 0, 0),
      CE_None);
  long holes = 0;
  for (float f : v) holes += std::isnan(f);
  EXPECT_EQ(holes, 0) << "of " << v.size() << " nodes";
  EXPECT_NE(std::string(ds->GetMetadataItem("GRID_ALGORITHM")).find("radius=3.7"),
            std::string::npos);
  GDALClose(ds);
}

// Linear interpolation a tile at a time gives what one triangulation of
// the whole survey gives.
TEST(VxExportFormats, LinearInTilesIsOneTriangulation) {
  ChannelColumns cols;
  cols.add(thisModel());
  SurveyPoints pts(cols);
  stripSurvey(pts, 8, 600, 5.0);  // 1200 cells of 0.5 m: three tiles across
  Folder d;
  const std::string path = d.dir + "/tiles.tif";
  GridRequest req;
  req.cell = 0.5;
  req.radius = 2;
  req.algorithm = GridAlgorithm::Linear;
  req.overlap = 20;
  std::string error;
  ASSERT_TRUE(writeGeoTiff(pts, cols, req, path, &error)) << error;
  GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
  ASSERT_NE(ds, nullptr);
  const int nx = ds->GetRasterXSize(), ny = ds->GetRasterYSize();
  ASSERT_GT(nx, 1024);
  std::vector<float> tiled(static_cast<size_t>(nx) * ny), whole(tiled.size());
  ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, nx, ny, tiled.data(), nx, ny, GDT_Float32,
                                           0, 0),
            CE_None);
  double t[6];
  ds->GetGeoTransform(t);
  GDALClose(ds);
  // One triangulation, in coordinates from the grid's corner as the tiles'.
  std::vector<double> x, y, z;
  for (size_t i = 0; i < pts.size(); ++i) {
    x.push_back(pts.x(i) - t[0]);
    y.push_back(pts.y(i) - t[3]);
    z.push_back(shownValue(pts.value(i, 0)));
  }
  const Gridder g(GridAlgorithm::Linear, 2, x, y, z);
  GridShape shape;
  shape.cell = 0.5;
  shape.columns = nx;
  shape.rows = ny;
  ASSERT_TRUE(g.window(shape, 0, 0, nx, ny, whole.data()));
  // Along the survey's outer edge the triangles are slivers between the
  // readings there, as long as chance makes them: those are left out.
  const SurveyPoints::Bounds box = pts.bounds();
  long compared = 0;
  for (size_t i = 0; i < tiled.size(); ++i) {
    const double nodeX = t[0] + (static_cast<double>(i % nx) + 0.5) * 0.5;
    const double nodeY = t[3] - (static_cast<double>(i / nx) + 0.5) * 0.5;
    if (nodeX < box.west + 1 || nodeX > box.east - 1 || nodeY < box.south + 1 ||
        nodeY > box.north - 1)
      continue;
    ASSERT_FALSE(std::isnan(tiled[i]) || std::isnan(whole[i])) << i % nx << "," << i / nx;
    ASSERT_NEAR(tiled[i], whole[i], 1e-4) << i % nx << "," << i / nx;
    ++compared;
  }
  EXPECT_GT(compared, static_cast<long>(tiled.size()) * 8 / 10);
}

// Linear interpolation of readings that make no triangle (two readings;
// three at one place; a line of them, as one line in local coordinates
// is): each node takes the nearest reading within the radius, as GDAL
// gives a node outside the triangles, and nothing is said of it.
TEST(VxExportFormats, LinearWithoutTrianglesTakesTheNearestReading) {
  ChannelColumns cols;
  cols.add(thisModel());
  Folder d;
  const struct {
    std::vector<std::pair<double, double>> places;
  } cases[] = {{{{500000.0, 5000000.0}, {500010.0, 5000000.0}}},
               {{{500000.0, 5000000.0}, {500000.0, 5000000.0}, {500000.0, 5000000.0}}},
               {{{3.0, 0.0}, {3.0, 1.5}, {3.0, 3.0}, {3.0, 4.5}, {3.0, 6.0}}}};
  for (const auto& c : cases) {
    SurveyPoints pts(cols);
    for (size_t i = 0; i < c.places.size(); ++i)
      pts.add(c.places[i].first, c.places[i].second, 0, 20.0f + static_cast<float>(i));
    const std::string path = d.dir + "/linear.tif";
    GridRequest req;
    req.cell = 1;
    req.radius = 2;
    req.algorithm = GridAlgorithm::Linear;
    std::string error;
    testing::internal::CaptureStderr();
    const bool written = writeGeoTiff(pts, cols, req, path, &error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(written) << error;
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    const int nx = ds->GetRasterXSize(), ny = ds->GetRasterYSize();
    double t[6];
    ds->GetGeoTransform(t);
    std::vector<float> v(static_cast<size_t>(nx) * ny);
    ASSERT_EQ(
        ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, nx, ny, v.data(), nx, ny, GDT_Float32, 0, 0),
        CE_None);
    GDALClose(ds);
    for (int row = 0; row < ny; ++row)
      for (int col = 0; col < nx; ++col) {
        const double x = t[0] + (col + 0.5) * t[1], y = t[3] + (row + 0.5) * t[5];
        double nearest = 1e300;
        float value = NAN;
        for (size_t i = 0; i < pts.size(); ++i) {
          const double r = std::hypot(pts.x(i) - x, pts.y(i) - y);
          if (r <= nearest) {
            nearest = r;
            value = pts.value(i, 0);
          }
        }
        const float got = v[static_cast<size_t>(row) * nx + col];
        if (nearest <= req.radius)
          EXPECT_EQ(got, value) << col << "," << row;
        else
          EXPECT_TRUE(std::isnan(got)) << col << "," << row;
      }
  }
}

// The values of a grid by inverse distance are the same whatever its tiles:
// cut in tiles of 16 cells (a part tile at each edge), or in one tile,
// which for a grid smaller than a whole tile is no larger than the grid
// rounded up to TIFF's 16 cells. (GDAL's nearest reading is not: with many
// readings it takes one up to the radius in x and in y, with few only one
// within the radius.)
TEST(VxExportFormats, GridValuesDoNotDependOnTheTiles) {
  ChannelColumns cols;
  cols.add(thisModel());
  SurveyPoints pts(cols);
  stripSurvey(pts, 3, 40, 5.0);
  Folder d;
  std::vector<float> values[2];
  int nx = 0, ny = 0;
  for (int t = 0; t < 2; ++t) {
    const std::string path = d.dir + "/grid" + std::to_string(t) + ".tif";
    GridRequest req;
    req.cell = 0.5;
    req.radius = 1.5;
    req.tile = t == 0 ? 16 : kGeoTiffTile;
    std::string error;
    ASSERT_TRUE(writeGeoTiff(pts, cols, req, path, &error)) << error;
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    if (t == 0) {
      nx = ds->GetRasterXSize();
      ny = ds->GetRasterYSize();
    }
    ASSERT_EQ(ds->GetRasterXSize(), nx);
    ASSERT_EQ(ds->GetRasterYSize(), ny);
    ASSERT_GT(nx, 2 * 16);
    ASSERT_GT(ny, 16);
    int bx = 0, by = 0;
    ds->GetRasterBand(1)->GetBlockSize(&bx, &by);
    EXPECT_EQ(bx, t == 0 ? 16 : (nx + 15) / 16 * 16);
    EXPECT_EQ(by, t == 0 ? 16 : (ny + 15) / 16 * 16);
    values[t].resize(static_cast<size_t>(nx) * ny);
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, nx, ny, values[t].data(), nx, ny,
                                             GDT_Float32, 0, 0),
              CE_None);
    GDALClose(ds);
  }
  long filled = 0;
  for (size_t i = 0; i < values[0].size(); ++i) {
    ASSERT_EQ(std::isnan(values[0][i]), std::isnan(values[1][i])) << i;
    if (std::isnan(values[0][i])) continue;
    ASSERT_NEAR(values[0][i], values[1][i], 1e-5) << i;
    ++filled;
  }
  EXPECT_GT(filled, static_cast<long>(values[0].size()) / 2);
}

// Every part of the map inside the canvas and none over another, at every
// shape of survey: the labels of lines and comments inside the frame and
// clear of each other.
TEST(VxExportFormats, MapPartsFitTheCanvasAtEveryShape) {
  struct Shape {
    const char* name;
    int lines;
    double length, spacing;
    bool northSouth;
  };
  const Shape shapes[] = {
      {"one line east", 1, 300, 0, false}, {"one line north", 1, 300, 0, true},
      {"a strip", 3, 400, 10, false},      {"a square", 21, 100, 5, false},
      {"dense lines", 60, 50, 0.5, true},  {"one place", 1, 0, 0, false},
  };
  ChannelColumns cols;
  cols.add(thisModel());
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.name);
    SurveyPoints pts(cols);
    for (int l = 0; l < sh.lines; ++l) {
      pts.lines.push_back(
          {"L" + std::to_string(100 + l), sh.northSouth ? 'N' : 'E', pts.size(), pts.size()});
      for (double a = 0; a <= sh.length; a += std::max(1.0, sh.length / 100)) {
        const double across = l * sh.spacing;
        pts.add(sh.northSouth ? across : a, sh.northSouth ? a : across, 0,
                static_cast<float>(a + l));
        if (sh.length == 0) break;
      }
      pts.lines.back().end = pts.size();
      pts.comments.push_back({sh.northSouth ? l * sh.spacing : sh.length / 2,
                              sh.northSouth ? sh.length / 2 : l * sh.spacing,
                              "Fence " + std::to_string(l)});
    }
    MapRequest req;
    req.system = "WGS 84 / UTM zone 32N (EPSG:32632)";
    char* text = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&text, &len);
    MapLayout m;
    std::string error;
    {
      Output out(f);
      ASSERT_TRUE(drawMap(pts, cols, req, out, &error, &m)) << error;
    }
    std::fclose(f);
    const std::string svg(text, len);
    std::free(text);
    char size[64];
    std::snprintf(size, sizeof size, "width=\"%.1f\" height=\"%.1f\"", m.width, m.height);
    EXPECT_NE(svg.find(size), std::string::npos) << "the canvas is the layout's";

    const Box canvas{0, 0, m.width, m.height};
    const auto parts = m.parts();
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(parts[i].second.inside(canvas)) << parts[i].first;
      for (size_t k = i + 1; k < parts.size(); ++k)
        EXPECT_FALSE(parts[i].second.overlaps(parts[k].second))
            << parts[i].first << " over " << parts[k].first;
    }
    EXPECT_GE(m.colourTicks.size(), sh.length > 0 ? 2u : 1u);
    EXPECT_GE(m.xTicks.size() + m.yTicks.size(), 2u);
    // The scale bar: a round length, at least a fifth of the plot's width.
    EXPECT_GE(m.scaleBar.width(), m.frame.width() / 5 - 1e-9);
    EXPECT_LE(m.scaleBar.width(), m.frame.width());
    EXPECT_DOUBLE_EQ(roundLengthAtLeast(m.scaleLength), m.scaleLength);
    std::vector<Label> labels = m.lineLabels;
    labels.insert(labels.end(), m.commentLabels.begin(), m.commentLabels.end());
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_TRUE(labels[i].box.inside(m.frame)) << labels[i].text;
      for (size_t k = i + 1; k < labels.size(); ++k)
        EXPECT_FALSE(labels[i].box.overlaps(labels[k].box))
            << labels[i].text << " over " << labels[k].text;
    }
    // Where there is room, every line has its label.
    if (sh.spacing == 0 || sh.spacing >= 5) {
      EXPECT_EQ(m.lineLabels.size(), pts.lines.size());
    }
  }
}

}  // namespace
