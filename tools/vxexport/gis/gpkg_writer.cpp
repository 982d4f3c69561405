/*
 * Turns survey rows into GDAL vector features in three layers: readings and comments as points,
 * survey lines as line strings. open() makes the layers and fields and keeps the field indexes
 * that row() writes by. row() adds a feature for a placed reading or comment and gathers undeleted
 * readings in line_, which endLine() writes out when the file or line number changes. finish()
 * ends the last line, copies over layers held in memory, commits and closes. The first failure
 * stays in error_, makes row() ignore what follows and is reported by finish().
 */
#include "gpkg_writer.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "file_walk.h"
#include "gdal_setup.h"
#include "output.h"
#include "xyz_writer.h"

namespace {

// Columns whose names are too long for dBASE, named by hand; the channel
// columns are shortened by rule.
const struct {
  const char* name;
  const char* shortName;
} kShortNames[] = {
    {"fix_quality", "fix_qual"}, {"first_station", "first_stn"}, {"last_station", "last_stn"},
    {"min_station", "min_stn"},  {"max_station", "max_stn"},
};
constexpr size_t kShortLength = 10;

// "2026-05-03T10:00:01.23" (and "Z" for UTC), for drivers without a
// date-and-time type.
std::string isoText(int year, int month, int day, int hour, int minute, double second, bool utc) {
  // The longest usual text, with hundredths and "Z", takes 23 characters. Seconds are padded to
  // five places with the point, so 1.5 becomes "01.50" and the texts keep one width.
  char b[48];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%05.2f%s", year, month, day, hour, minute,
                second, utc ? "Z" : "");
  return b;
}

// The file of a layer of its own beside path, which ends in "." + extension.
std::string layerFile(const std::string& path, const std::string& extension,
                      const std::string& layer) {
  // The extra 1 is the dot: "out/survey.shp" with "shp" is cut to "out/survey", and the layer
  // "lines" gives "out/survey_lines.shp". A path that does not end in the extension would be cut
  // in the wrong place.
  const std::string base = path.substr(0, path.size() - extension.size() - 1);
  return base + "_" + layer + "." + extension;
}

}  // namespace

std::string fieldName(const std::string& name, bool shortNames) {
  if (!shortNames) return name;
  // The table goes first because the rule below reads badly for these: "first_station" would lose
  // its underscore and be cut to "firststati".
  for (const auto& n : kShortNames)
    if (name == n.name) return n.shortName;
  std::string s = name;
  // Underscores go from the left, one at a time, and only while the name is too long:
  // "abc_def_ghij" (12) becomes "abcdef_ghij" (11), then "abcdefghij" (10). What is still too long
  // is cut at the end, so two names can come out alike; addField() checks for that.
  for (size_t u; s.size() > kShortLength && (u = s.find('_')) != std::string::npos;) s.erase(u, 1);
  return s.substr(0, kShortLength);
}

GpkgWriter::GpkgWriter(const VectorDriver& driver, ColumnTable& table, CrsChoice::Kind kind,
                       int epsg)
    : driver_(driver), table_(table), kind_(kind), epsg_(epsg) {}

// Closes what finish() did not get to, as when open() fails halfway. finish() sets each pointer it
// closes to null, so no dataset is closed twice.
GpkgWriter::~GpkgWriter() {
  for (GDALDataset*& ds : datasets_)
    if (ds) GDALClose(ds);
}

void GpkgWriter::fail(const std::string& why) {
  // Later failures tend to follow from the first, so only the first reason is kept. Once it is
  // set, row() does nothing more.
  if (error_.empty()) error_ = why;
}

// Takes over the feature: it is destroyed here whether or not the layer accepted it, so callers
// must not touch it afterwards.
void GpkgWriter::add(OGRLayer* l, OGRFeature* f, const char* what) {
  if (l->CreateFeature(f) != OGRERR_NONE) fail(gdalError(what));
  OGRFeature::DestroyFeature(f);
}

OGRLayer* GpkgWriter::createLayer(int slot, const char* name, int geometryType,
                                  const std::string& path, std::string* error) {
  GDALDataset*& ds = datasets_[slot];
  const bool aside = path.empty();  // kept in memory until the readings are written
  // A slot's dataset is made on first use. Asking for slot 0 again adds another layer to the file
  // that holds the readings, and path then only decides whether the layer counts as kept aside.
  if (!ds) {
    GDALDriver* driver =
        GetGDALDriverManager()->GetDriverByName(aside ? "Memory" : driver_.name.c_str());
    if (!driver) {
      *error = "GDAL has no " + driver_.name + " driver";
      return nullptr;
    }
    // GPX holds fields other than its own in its extensions.
    char** options = nullptr;
    if (driver_.name == "GPX") options = CSLSetNameValue(options, "GPX_USE_EXTENSIONS", "YES");
    // No raster size, no bands and an unknown pixel type are how GDAL is asked for a vector
    // dataset.
    ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, options);
    CSLDestroy(options);
    if (!ds) {
      *error = gdalError("cannot create the " + driver_.name + " file");
      return nullptr;
    }
  }
  OGRSpatialReference* srs = makeReference(epsg_);
  char** options = nullptr;
  if (driver_.name == "GPKG") options = CSLSetNameValue(options, "SPATIAL_INDEX", "YES");
  if (driver_.name == "ESRI Shapefile") {
    // Texts as UTF-8 (said in a .cpg file), text fields no wider than
    // their longest text.
    options = CSLSetNameValue(options, "ENCODING", "UTF-8");
    options = CSLSetNameValue(options, "RESIZE", "YES");
  }
  if (aside) options = nullptr;
  OGRLayer* l = ds->CreateLayer(name, srs, static_cast<OGRwkbGeometryType>(geometryType), options);
  CSLDestroy(options);
  // makeReference() hands over a reference of ours, released here whether or not the layer was
  // made. It is null for a code PROJ does not know, and the layer then has no system.
  if (srs) srs->Release();
  if (!l) *error = gdalError(std::string("cannot create the layer ") + name);
  return l;
}

bool GpkgWriter::addField(OGRLayer* l, const std::string& name, int type, int subType, int* index) {
  OGRFieldType t = static_cast<OGRFieldType>(type);
  // setMoment() and setUtc() choose between a date and a text by the same flag, so the field type
  // and the value written must change together. This holds for layers kept in memory too, which
  // are later copied to the driver.
  if (t == OFTDateTime && !driver_.dateTimes) t = OFTString;
  OGRFieldDefn f(fieldName(name, driver_.shortNames).c_str(), t);
  f.SetSubType(static_cast<OGRFieldSubType>(subType));
  if (l->CreateField(&f) != OGRERR_NONE) return false;
  // The driver may have changed the name to one it can hold: it must not
  // be one of another field.
  OGRFeatureDefn* defn = l->GetLayerDefn();
  *index = defn->GetFieldCount() - 1;
  const char* made = defn->GetFieldDefn(*index)->GetNameRef();
  for (int i = 0; i < *index; ++i)
    if (EQUAL(defn->GetFieldDefn(i)->GetNameRef(), made)) {
      // Raised as a GDAL error so that open() finds it through gdalError() like a failure of the
      // driver itself. The comparison ignores case, so names differing only in case clash as well.
      CPLError(CE_Failure, CPLE_AppDefined, "%s: the fields %s and %s would have one name",
               driver_.name.c_str(), defn->GetFieldDefn(i)->GetNameRef(), name.c_str());
      return false;
    }
  return true;
}

bool GpkgWriter::open(const std::string& path, const std::string& extension, std::string* error) {
  gdalStart();
  readingsLayer_ = createLayer(0, "readings", wkbPoint, path, error);
  // A driver that says it holds several layers in a file may yet refuse
  // these (DXF holds one of features): they go to files of their own too.
  auto besides = [&](int slot, const char* name, OGRwkbGeometryType type) -> OGRLayer* {
    // The empty path makes createLayer() keep the layer in memory; finish() copies it into the
    // readings' file once the readings are complete.
    if (driver_.layersInTurn) return createLayer(slot, name, type, "", error);
    if (!driver_.oneLayerAFile)
      if (OGRLayer* l = createLayer(0, name, type, path, error)) return l;
    return createLayer(slot, name, type, layerFile(path, extension, name), error);
  };
  if (readingsLayer_) linesLayer_ = besides(1, "lines", wkbLineString);
  if (linesLayer_) commentsLayer_ = besides(2, "comments", wkbPoint);
  // Each layer is tried only if the one before it was made, so this one test covers all three.
  if (!commentsLayer_) return false;

  bool ok = true;
  // The readings have the columns of the CSV as their fields, the date and
  // the time one field of both, and the GPS's time after the position.
  const std::vector<Column>& columns = table_.columns();
  // Columns left at -1 have no field of their own, and row() skips their values. That is the case
  // for "date" and "time", whose moment setMoment() writes into the one "datetime" field.
  fieldOf_.assign(columns.size(), -1);
  for (size_t c = 0; c < columns.size() && ok; ++c) {
    const Column& col = columns[c];
    if (col.name == "time") continue;
    if (col.name == "date") {
      ok = addField(readingsLayer_, "datetime", OFTDateTime, OFSTNone, &dateTimeField_);
      continue;
    }
    // A flag is an integer field with a boolean subtype, so a driver without booleans can still
    // hold it as 0 or 1.
    ok = addField(readingsLayer_, col.name,
                  col.type == ColumnType::Real   ? OFTReal
                  : col.type == ColumnType::Text ? OFTString
                                                 : OFTInteger,
                  col.type == ColumnType::Flag ? OFSTBoolean : OFSTNone, &fieldOf_[c]);
  }
  ok = ok && addField(readingsLayer_, "gps_time", OFTDateTime, OFSTNone, &gpsTimeField_);

  auto& lf = lineFields_;
  // The chain stops at the first field that fails, and the message below then gives the reason for
  // that one.
  ok = ok && addField(linesLayer_, "file", OFTString, OFSTNone, &lf.file) &&
       addField(linesLayer_, "line", OFTString, OFSTNone, &lf.line) &&
       addField(linesLayer_, "direction", OFTString, OFSTNone, &lf.direction) &&
       addField(linesLayer_, "line_no", OFTInteger, OFSTNone, &lf.lineNo) &&
       addField(linesLayer_, "first_station", OFTReal, OFSTNone, &lf.first) &&
       addField(linesLayer_, "last_station", OFTReal, OFSTNone, &lf.last) &&
       addField(linesLayer_, "min_station", OFTReal, OFSTNone, &lf.low) &&
       addField(linesLayer_, "max_station", OFTReal, OFSTNone, &lf.high) &&
       addField(linesLayer_, "readings", OFTInteger, OFSTNone, &lf.readings) &&
       addField(linesLayer_, "first_time", OFTDateTime, OFSTNone, &lf.firstTime) &&
       addField(linesLayer_, "last_time", OFTDateTime, OFSTNone, &lf.lastTime);
  auto& cf = commentFields_;
  ok = ok && addField(commentsLayer_, "file", OFTString, OFSTNone, &cf.file) &&
       addField(commentsLayer_, "line", OFTString, OFSTNone, &cf.line) &&
       addField(commentsLayer_, "comment", OFTString, OFSTNone, &cf.comment) &&
       addField(commentsLayer_, "station", OFTReal, OFSTNone, &cf.station) &&
       addField(commentsLayer_, "datetime", OFTDateTime, OFSTNone, &cf.dateTime);
  if (!ok) {
    *error = gdalError("cannot create the fields");
    return false;
  }
  // One transaction for each file where the driver has them: a GeoPackage
  // is SQLite, and a transaction a feature would be slow.
  for (int i = 0; i < 3; ++i)
    inTransaction_[i] = datasets_[i] && datasets_[i]->StartTransaction() == OGRERR_NONE;
  return true;
}

void GpkgWriter::setMoment(OGRFeature* f, int field, const Moment& m) const {
  // The field stays unset, which is how a row without a full date and time is told from one at
  // midnight.
  if (!m.has) return;
  const double second = m.time.second + m.time.hundredths / 100.0;
  if (driver_.dateTimes)
    // The logger's clock is set to some local time, which the file does
    // not name: no time zone.
    f->SetField(field, m.year, m.month, m.day, m.time.hour, m.time.minute,
                static_cast<float>(second), 0);
  else
    f->SetField(field,
                isoText(m.year, m.month, m.day, m.time.hour, m.time.minute, second, false).c_str());
}

void GpkgWriter::setUtc(OGRFeature* f, int field, const Row& r) const {
  const Position& p = r.position;
  // The UTC moment needs the GPS's offset from the logger's clock as well as the logger's own date
  // and time; without any of these the field stays unset.
  if (p.how == Position::How::None || !p.hasUtc || !r.hasDate || !r.hasTime) return;
  // Hundredths of a second since 1970 on the GPS's clock.
  const long long utc = r.at + static_cast<long long>(std::llround(p.utcLessLogger * 100.0));
  long long day = utc / kHundredthsPerDay, of = utc % kHundredthsPerDay;
  // Division in C++ rounds toward zero, so a moment before 1970 leaves a negative remainder. One
  // hundredth before 1970 gives day 0 and -1, corrected here to day -1 at 23:59:59.99.
  if (of < 0) {
    of += kHundredthsPerDay;
    --day;
  }
  int year, month, dayOfMonth;
  civilFromDays(static_cast<long>(day), &year, &month, &dayOfMonth);
  // There are 360000 hundredths in an hour and 6000 in a minute: 3723045 gives hour 10, minute 620
  // % 60 = 20 and second 30.45.
  const int hour = static_cast<int>(of / 360000), minute = static_cast<int>(of / 6000 % 60);
  const double second = static_cast<double>(of % 6000) / 100.0;
  // The last argument is GDAL's time zone flag, where 100 means UTC; setMoment() passes 0, for
  // unknown. The text form says the same with its "Z".
  if (driver_.dateTimes)
    f->SetField(field, year, month, dayOfMonth, hour, minute, static_cast<float>(second), 100);
  else
    f->SetField(field, isoText(year, month, dayOfMonth, hour, minute, second, true).c_str());
}

// False means that the row has no position in the chosen system, and x and y must then not be
// used. Longitude goes in x, matching the axis order makeReference() sets.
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

void GpkgWriter::endLine() {
  Line& l = line_;
  // A line string needs two points. A line with fewer undeleted readings gets no line feature,
  // though its placed readings are still in the readings layer.
  if (l.x.size() >= 2) {
    const auto& lf = lineFields_;
    OGRFeature* f = OGRFeature::CreateFeature(linesLayer_->GetLayerDefn());
    f->SetField(lf.file, l.fileName.c_str());
    f->SetField(lf.line, l.name.c_str());
    if (l.direction != ' ') f->SetField(lf.direction, std::string(1, l.direction).c_str());
    f->SetField(lf.lineNo, l.number);
    if (l.hasStations) {
      f->SetField(lf.first, l.first);
      f->SetField(lf.last, l.last);
      f->SetField(lf.low, l.low);
      f->SetField(lf.high, l.high);
    }
    f->SetField(lf.readings, static_cast<int>(l.x.size()));
    setMoment(f, lf.firstTime, l.firstTime);
    setMoment(f, lf.lastTime, l.lastTime);
    auto* g = new OGRLineString();
    // setPoints() copies the coordinates, so line_ can be emptied below. The feature then owns the
    // geometry and frees it with itself.
    g->setPoints(static_cast<int>(l.x.size()), l.x.data(), l.y.data());
    f->SetGeometryDirectly(g);
    add(linesLayer_, f, "cannot write a line");
  }
  // Done even when nothing was written, so that no points, stations or times carry over into the
  // next line.
  l = Line();
}

void GpkgWriter::row(const Row& r) {
  if (!readingsLayer_ || !error_.empty()) return;
  double x = 0, y = 0;
  const bool placed = place(r, &x, &y);
  Moment when;
  if (r.hasDate && r.hasTime) when = {true, r.year, r.month, r.day, r.time};
  if (r.kind == RowKind::Comment) {
    // A comment without a position is left out, having no point to stand at. Comments return
    // before line_ is touched, so one in the middle of a line does not split it.
    if (!placed) return;
    const auto& cf = commentFields_;
    OGRFeature* f = OGRFeature::CreateFeature(commentsLayer_->GetLayerDefn());
    f->SetField(cf.file, Output::utf8(r.file).c_str());
    f->SetField(cf.line, lineName(r).c_str());
    f->SetField(cf.comment, Output::utf8(r.comment).c_str());
    if (r.hasStation) f->SetField(cf.station, r.station);
    setMoment(f, cf.dateTime, when);
    f->SetGeometryDirectly(new OGRPoint(x, y));
    add(commentsLayer_, f, "cannot write a comment");
    return;
  }
  if (r.kind != RowKind::Reading || !placed) return;
  // Only a change from the previous placed reading is noticed, so the readings of a line must come
  // together: a line taken up again after another becomes a second line feature.
  if (r.file != line_.file || r.lineNumber != line_.number) {
    endLine();
    line_.file = r.file;
    line_.number = r.lineNumber;
    line_.fileName = Output::utf8(r.file);
    line_.name = lineName(r);
    line_.direction = r.direction;
  }
  // A deleted reading still gets its own point below, but it does not shape the line or count in
  // its stations, times or number of readings.
  if (!r.deleted) {
    line_.x.push_back(x);
    line_.y.push_back(y);
    if (line_.x.size() == 1) line_.firstTime = when;
    line_.lastTime = when;
    if (r.hasStation) {
      // The first station starts all the extremes. Stations 10, 12, 8 give first 10, last 8, low 8
      // and high 12, so first and last show the direction walked while low and high give the
      // extent.
      if (!line_.hasStations) line_.first = line_.low = line_.high = r.station;
      line_.hasStations = true;
      line_.last = r.station;
      line_.low = std::min(line_.low, r.station);
      line_.high = std::max(line_.high, r.station);
    }
  }

  OGRFeature* f = OGRFeature::CreateFeature(readingsLayer_->GetLayerDefn());
  const std::vector<Value>& values = table_.values(r);
  // Values and fieldOf_ share an index, the column's place in the table, so table_.values() must
  // keep the order of the columns open() read.
  for (size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    const int field = fieldOf_[i];
    if (field < 0) continue;
    switch (v.encoding) {
      // Nothing is set, so the field stays null rather than becoming 0 or an empty text.
      case Encoding::Empty:
        break;
      case Encoding::Text:
        f->SetField(field, std::string(v.text).c_str());
        break;
      case Encoding::Flag:
        f->SetField(field, v.flag ? 1 : 0);
        break;
      case Encoding::Integer:
        f->SetField(field, static_cast<GIntBig>(v.integer));
        break;
      case Encoding::Significant:
        // Goes through shownValue(), as the readings gridded by the GeoTIFF writer do.
        f->SetField(field, shownValue(static_cast<float>(v.number)));
        break;
      case Encoding::Fixed:
      case Encoding::Rounded:
        f->SetField(field, v.number);
        break;
    }
  }
  setMoment(f, dateTimeField_, when);
  setUtc(f, gpsTimeField_, r);
  f->SetGeometryDirectly(new OGRPoint(x, y));
  add(readingsLayer_, f, "cannot write a reading");
  ++readings_;
}

bool GpkgWriter::finish(std::string* error) {
  // Also true after an earlier finish(), which clears the layers: a second call returns false.
  if (!readingsLayer_) {
    *error = "the " + driver_.name + " file was not created";
    return false;
  }
  // No further reading will come to end the last line, so it is written here, before the copying
  // and the commit that must include it.
  if (error_.empty()) endLine();
  // The comments and the lines, kept aside, after the readings.
  if (driver_.layersInTurn)
    for (OGRLayer* l : {commentsLayer_, linesLayer_})
      if (error_.empty() && !datasets_[0]->CopyLayer(l, l->GetName()))
        fail(gdalError(std::string("cannot write the ") + l->GetName()));
  for (int i = 0; i < 3; ++i) {
    GDALDataset*& ds = datasets_[i];
    if (!ds) continue;
    // After any failure the remaining transactions are not committed, but the datasets are still
    // closed.
    if (error_.empty() && inTransaction_[i] && ds->CommitTransaction() != OGRERR_NONE)
      fail(gdalError("cannot write the " + driver_.name + " file"));
    // Drivers may write only on closing, and such a failure shows only as GDAL's last error. It is
    // reset first so that an older message is not taken for one from the close.
    CPLErrorReset();
    GDALClose(ds);
    ds = nullptr;
    if (CPLGetLastErrorType() >= CE_Failure)
      fail(gdalError("cannot write the " + driver_.name + " file"));
  }
  // Closing the datasets freed their layers. With the pointers null, a later row() returns at once
  // instead of using them.
  readingsLayer_ = linesLayer_ = commentsLayer_ = nullptr;
  if (!error_.empty()) *error = error_;
  return error_.empty();
}

std::unique_ptr<FileSink> makeLayers(const VectorDriver& driver, ColumnTable& table,
                                     CrsChoice::Kind kind, int epsg, const std::string& path,
                                     const std::string& extension, std::string* error) {
  auto w = std::make_unique<GpkgWriter>(driver, table, kind, epsg);
  // On failure the writer goes out of scope here, and its destructor closes the datasets already
  // made.
  if (!w->open(path, extension, error)) return nullptr;
  return w;
}
