/*
 * Turns survey rows into one GeoPackage with three layers that share a spatial reference. open()
 * creates the layers and fields and starts a transaction, and row() then writes each placed
 * comment or reading as a point straight away. Readings also gather in line_ until the file or
 * line number changes, when endLine() writes them as a line string. finish() writes the line still
 * waiting, commits and closes. The first failure stays in error_, makes later row() calls do
 * nothing and is what finish() reports.
 */
#include "gpkg_writer.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gdal_setup.h"
#include "output.h"
#include "xyz_writer.h"

namespace {

// Each part is padded to two digits, so 9:05:07 and 3 hundredths gives "09:05:07.03", 11
// characters and the terminator in a buffer of 16.
std::string timeText(const Row& r) {  // as the table writes it
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%02d", r.time.hour, r.time.minute, r.time.second,
                r.time.hundredths);
  return b;
}

bool addField(OGRLayer* l, const char* name, OGRFieldType type) {  // for lines and comments
  OGRFieldDefn f(name, type);
  return l->CreateField(&f) == OGRERR_NONE;
}

}  // namespace

GpkgWriter::GpkgWriter(ColumnTable& table, CrsChoice::Kind kind, int epsg)
    : table_(table), kind_(kind), epsg_(epsg) {}

// Closes a data set that finish() did not reach, as when open() fails halfway. finish() sets ds_
// to null, so nothing is closed twice.
GpkgWriter::~GpkgWriter() {
  if (ds_) GDALClose(ds_);
}

// Keeps only the first reason, since later failures may just follow from it. A non-empty error_ is
// also the sign for row() and finish() to write no more.
void GpkgWriter::fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

bool GpkgWriter::open(const std::string& path, std::string* error) {
  gdalStart();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  if (!driver) {
    *error = "GDAL has no GeoPackage driver";
    return false;
  }
  // No width, height or bands and an unknown pixel type ask GDAL for a data set of vector layers
  // only.
  ds_ = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!ds_) {
    *error = gdalError("cannot create the GeoPackage");
    return false;
  }
  OGRSpatialReference* srs = makeReference(epsg_);
  char** lopts = CSLSetNameValue(nullptr, "SPATIAL_INDEX", "YES");
  readingsLayer_ = ds_->CreateLayer("readings", srs, wkbPoint, lopts);
  linesLayer_ = ds_->CreateLayer("lines", srs, wkbLineString, lopts);
  commentsLayer_ = ds_->CreateLayer("comments", srs, wkbPoint, lopts);
  CSLDestroy(lopts);
  // Drops this function's own reference; the layers keep what they need of the system. The test
  // allows for a null reference.
  if (srs) srs->Release();
  if (!readingsLayer_ || !linesLayer_ || !commentsLayer_) {
    *error = gdalError("cannot create the layers");
    return false;
  }
  bool ok = true;
  // The readings have the columns of the CSV as their fields.
  for (const Column& c : table_.columns()) {
    OGRFieldDefn f(c.name.c_str(), c.type == ColumnType::Real   ? OFTReal
                                   : c.type == ColumnType::Text ? OFTString
                                                                : OFTInteger);
    // A boolean is a subtype of the integer field here, which is why row() stores flags as 1 or 0.
    if (c.type == ColumnType::Flag) f.SetSubType(OFSTBoolean);
    // The &= does not short-circuit, so the remaining fields are still tried after a failure and
    // one test at the end covers them all.
    ok &= readingsLayer_->CreateField(&f) == OGRERR_NONE;
  }
  for (const char* f : {"file", "line", "direction"}) ok &= addField(linesLayer_, f, OFTString);
  ok &= addField(linesLayer_, "line_no", OFTInteger);
  for (const char* f : {"first_station", "last_station", "min_station", "max_station"})
    ok &= addField(linesLayer_, f, OFTReal);
  ok &= addField(linesLayer_, "readings", OFTInteger);
  for (const char* f : {"file", "line", "comment"}) ok &= addField(commentsLayer_, f, OFTString);
  ok &= addField(commentsLayer_, "station", OFTReal);
  ok &= addField(commentsLayer_, "date", OFTString);  // as the readings have it
  ok &= addField(commentsLayer_, "time", OFTString);
  if (!ok) {
    *error = gdalError("cannot create the fields");
    return false;
  }
  // One transaction for the whole file: a GeoPackage is SQLite, and a
  // transaction a feature would be slow.
  ds_->StartTransaction();
  return true;
}

// False when the row has no position in the chosen system. x and y are then either untouched or
// meaningless, so callers must look at the result before using them.
bool GpkgWriter::place(const Row& r, double* x, double* y) const {
  if (kind_ == CrsChoice::Kind::Wgs84) {
    if (r.position.how == Position::How::None) return false;
    *x = r.position.longitude;
    *y = r.position.latitude;
    return true;
  }
  *x = r.planar.x;
  *y = r.planar.y;
  return r.planar.has;
}

// Writes the gathered line if it has at least two points, as one point makes no line string, and
// empties line_ in either case. It runs when a reading of another line arrives and once more from
// finish().
void GpkgWriter::endLine() {
  Line& l = line_;
  if (l.x.size() >= 2) {
    OGRFeature* f = OGRFeature::CreateFeature(linesLayer_->GetLayerDefn());
    f->SetField("file", l.fileName.c_str());
    f->SetField("line", l.name.c_str());
    // A blank direction leaves the field null instead of storing a space.
    if (l.direction != ' ') f->SetField("direction", std::string(1, l.direction).c_str());
    f->SetField("line_no", l.number);
    if (l.hasStations) {
      f->SetField("first_station", l.first);
      f->SetField("last_station", l.last);
      f->SetField("min_station", l.low);
      f->SetField("max_station", l.high);
    }
    // Counts the vertices of the line string, so deleted readings and those without a position are
    // not in it.
    f->SetField("readings", static_cast<int>(l.x.size()));
    auto* g = new OGRLineString();
    g->setPoints(static_cast<int>(l.x.size()), l.x.data(), l.y.data());
    // The feature takes ownership of the geometry and frees it in DestroyFeature, so g must not be
    // deleted here.
    f->SetGeometryDirectly(g);
    if (linesLayer_->CreateFeature(f) != OGRERR_NONE) fail(gdalError("cannot write a line"));
    OGRFeature::DestroyFeature(f);
  }
  l = Line();
}

void GpkgWriter::row(const Row& r) {
  if (!ds_ || !error_.empty()) return;
  double x, y;
  const bool placed = place(r, &x, &y);
  // Comments return before line_ is touched, so one that falls between two readings does not split
  // their line.
  if (r.kind == RowKind::Comment) {
    if (!placed) return;
    OGRFeature* f = OGRFeature::CreateFeature(commentsLayer_->GetLayerDefn());
    f->SetField("file", Output::utf8(r.file).c_str());
    f->SetField("line", lineName(r).c_str());
    f->SetField("comment", Output::utf8(r.comment).c_str());
    if (r.hasStation) f->SetField("station", r.station);
    if (r.hasDate) {
      char d[16];
      std::snprintf(d, sizeof d, "%04d-%02d-%02d", r.year, r.month, r.day);
      f->SetField("date", d);
    }
    if (r.hasTime) f->SetField("time", timeText(r).c_str());
    f->SetGeometryDirectly(new OGRPoint(x, y));
    if (commentsLayer_->CreateFeature(f) != OGRERR_NONE) fail(gdalError("cannot write a comment"));
    OGRFeature::DestroyFeature(f);
    return;
  }
  // A reading without a position appears in no layer and does not end the line: its neighbours are
  // joined directly.
  if (r.kind != RowKind::Reading || !placed) return;
  if (r.file != line_.file || r.lineNumber != line_.number) {
    endLine();
    line_.file = r.file;
    line_.number = r.lineNumber;
    line_.fileName = Output::utf8(r.file);
    line_.name = lineName(r);
    line_.direction = r.direction;
  }
  // Deleted readings still become points below, but they neither bend the line string nor count in
  // its station range.
  if (!r.deleted) {
    line_.x.push_back(x);
    line_.y.push_back(y);
    if (r.hasStation) {
      // The first station seeds the range, so the zeros in Line never enter it. Stations 10, 30,
      // 20 give first 10, last 20, low 10 and high 30.
      if (!line_.hasStations) line_.first = line_.low = line_.high = r.station;
      line_.hasStations = true;
      line_.last = r.station;
      line_.low = std::min(line_.low, r.station);
      line_.high = std::max(line_.high, r.station);
    }
  }

  OGRFeature* f = OGRFeature::CreateFeature(readingsLayer_->GetLayerDefn());
  const std::vector<Value>& values = table_.values(r);
  for (size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    const int field = static_cast<int>(i);
    switch (v.encoding) {
      // The field stays unset and is written as null, which keeps a missing value apart from zero
      // or empty text.
      case Encoding::Empty:
        break;
      case Encoding::Text:
        f->SetField(field, std::string(v.text).c_str());
        break;
      case Encoding::Flag:
        f->SetField(field, v.flag ? 1 : 0);
        break;
      case Encoding::Integer:
        // The cast picks the 64-bit overload of SetField; OGR itself fits the value to the 32-bit
        // field and clamps what is out of range.
        f->SetField(field, static_cast<GIntBig>(v.integer));
        break;
      case Encoding::Significant:
        f->SetField(field, shownValue(static_cast<float>(v.number)));
        break;
      case Encoding::Fixed:
      case Encoding::Rounded:
        f->SetField(field, v.number);
        break;
    }
  }
  f->SetGeometryDirectly(new OGRPoint(x, y));
  if (readingsLayer_->CreateFeature(f) != OGRERR_NONE) fail(gdalError("cannot write a reading"));
  OGRFeature::DestroyFeature(f);
  ++readings_;
}

// The last line has no successor to end it, so it is written here, and before the commit so that
// it is part of the transaction. After an earlier error both steps are skipped and the file is
// only closed.
bool GpkgWriter::finish(std::string* error) {
  if (!ds_) {
    *error = "the GeoPackage was not created";
    return false;
  }
  if (error_.empty()) endLine();
  if (error_.empty() && ds_->CommitTransaction() != OGRERR_NONE)
    fail(gdalError("cannot write the GeoPackage"));
  // Closing can still write and fail, and its failure is read from GDAL's error state. Without
  // this reset, an old error would be taken for one of the close.
  CPLErrorReset();
  GDALClose(ds_);
  ds_ = nullptr;
  if (CPLGetLastErrorType() >= CE_Failure) fail(gdalError("cannot write the GeoPackage"));
  if (!error_.empty()) *error = error_;
  return error_.empty();
}

std::unique_ptr<FileSink> makeGeoPackage(ColumnTable& table, CrsChoice::Kind kind, int epsg,
                                         const std::string& path, std::string* error) {
  auto w = std::make_unique<GpkgWriter>(table, kind, epsg);
  // On failure w is destroyed here, and its destructor closes whatever open() had created.
  if (!w->open(path, error)) return nullptr;
  return w;
}
