// A GeoPackage of the survey, through GDAL: the layer "readings" (a point
// for every positioned reading, the CSV columns as its fields), "lines" (a
// line string for every survey line with two or more positioned readings,
// with its name, direction and station range) and "comments" (points with
// their text). Points are in the export's system: longitude and latitude,
// easting and northing, or local x and y.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "crs.h"
#include "export_row.h"
#include "gis.h"

class GDALDataset;
class OGRLayer;

class GpkgWriter : public FileSink {
 public:
  // epsg 4326 for degrees, that of the projected system, or 0 (local).
  GpkgWriter(ColumnTable& table, CrsChoice::Kind kind, int epsg);
  ~GpkgWriter() override;
  // Creates the file; false with the reason.
  bool open(const std::string& path, std::string* error);
  void row(const Row& r) override;
  // Writes what waits and closes the file; false with the reason.
  bool finish(std::string* error) override;
  long readings() const { return readings_; }

 private:
  struct Line {
    const void* file = nullptr;
    int number = -1;
    std::string fileName, name;
    char direction = ' ';
    bool hasStations = false;
    double first = 0, last = 0, low = 0, high = 0;
    std::vector<double> x, y;
  };
  bool place(const Row& r, double* x, double* y) const;
  void endLine();
  void fail(const std::string& why);

  ColumnTable& table_;
  CrsChoice::Kind kind_;
  int epsg_;
  GDALDataset* ds_ = nullptr;
  OGRLayer *readingsLayer_ = nullptr, *linesLayer_ = nullptr, *commentsLayer_ = nullptr;
  Line line_;
  long readings_ = 0;
  std::string error_;
};
