// The survey's layers through GDAL, for the GeoPackage and for every other
// vector driver asked for by name: "readings" (a point for every positioned
// reading, the CSV columns as its fields, the logger's date and time as one
// date-and-time field and the GPS's UTC time of the position beside it),
// "lines" (a line string for every survey line with two or more positioned
// readings, with its name, direction, station range and times) and
// "comments" (points with their text). Points are in the export's system:
// longitude and latitude, easting and northing, or local x and y.
//
// A driver of one layer a file (a shapefile) gets three files, the lines
// and comments beside the readings ("survey.shp", "survey_lines.shp",
// "survey_comments.shp"). Field names the driver cannot hold (dBASE's ten
// characters) are shortened by fieldName(), so that they stay distinct.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "crs.h"
#include "export_row.h"
#include "gis.h"

class GDALDataset;
class OGRLayer;
class OGRFeature;

class GpkgWriter : public FileSink {
 public:
  // epsg 4326 for degrees, that of the projected system, or 0 (local).
  GpkgWriter(const VectorDriver& driver, ColumnTable& table, CrsChoice::Kind kind, int epsg);
  ~GpkgWriter() override;
  // Creates the file (or files) at path, which ends in "." + extension;
  // false with the reason.
  bool open(const std::string& path, const std::string& extension, std::string* error);
  void row(const Row& r) override;
  // Writes what waits and closes the files; false with the reason.
  bool finish(std::string* error) override;
  long readings() const { return readings_; }

 private:
  // A row's date and time on the logger's clock.
  struct Moment {
    bool has = false;
    int year = 0, month = 0, day = 0;
    TimeOfDay time;
  };
  struct Line {
    const void* file = nullptr;
    int number = -1;
    std::string fileName, name;
    char direction = ' ';
    bool hasStations = false;
    double first = 0, last = 0, low = 0, high = 0;
    std::vector<double> x, y;
    Moment firstTime, lastTime;  // of its first and last positioned reading
  };
  OGRLayer* createLayer(int slot, const char* name, int geometryType, const std::string& path,
                        std::string* error);
  bool addField(OGRLayer* l, const std::string& name, int type, int subType, int* index);
  void setMoment(OGRFeature* f, int field, const Moment& m) const;
  void setUtc(OGRFeature* f, int field, const Row& r) const;
  bool place(const Row& r, double* x, double* y) const;
  void endLine();
  void fail(const std::string& why);
  // A feature into its layer (and gone).
  void add(OGRLayer* l, OGRFeature* f, const char* what);

  VectorDriver driver_;
  ColumnTable& table_;
  CrsChoice::Kind kind_;
  int epsg_;
  // One, or one a layer; for a driver that writes one layer after the
  // other, the lines and comments in memory until the readings are written.
  GDALDataset* datasets_[3] = {};
  bool inTransaction_[3] = {};
  OGRLayer *readingsLayer_ = nullptr, *linesLayer_ = nullptr, *commentsLayer_ = nullptr;
  // The field of each table column in the readings layer (-1: none), and
  // the fields of their own.
  std::vector<int> fieldOf_;
  int dateTimeField_ = -1, gpsTimeField_ = -1;
  struct {
    int file, line, direction, lineNo, first, last, low, high, readings, firstTime, lastTime;
  } lineFields_{};
  struct {
    int file, line, comment, station, dateTime;
  } commentFields_{};
  Line line_;
  long readings_ = 0;
  std::string error_;
};

// The name of a field for a driver: as it stands, or for shortNames at
// most ten characters (a few fixed ones by hand, channel columns with
// their underscores dropped from the left until they fit).
std::string fieldName(const std::string& name, bool shortNames);
