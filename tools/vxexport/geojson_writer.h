// Rows as a GeoJSON FeatureCollection (RFC 7946: WGS 84, longitude before
// latitude) of Points: the latitude and longitude columns make the
// geometry, every other column of the table is a property (null where the
// row has no value). Rows without a position are left out and counted.
// With easting and northing (or local x and y) columns, those make the
// geometry instead, and a projected system is named in a "crs" member as
// the 2008 GeoJSON format had it, which GDAL and QGIS read.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "export_row.h"
#include "output.h"

class GeoJsonWriter : public RowSink {
 public:
  // epsg: the projected system of the X and Y columns, 0 for none.
  GeoJsonWriter(Output& out, ColumnTable& table, int epsg = 0);
  void row(const Row& r) override;
  // Closes the collection.
  void finish();
  long leftOut() const { return leftOut_; }

 private:
  void text(const Value& v);
  Output& out_;
  ColumnTable& table_;
  int y_, x_;                      // the columns of the geometry
  std::vector<std::string> keys_;  // by column: ","name":" ("{"name":" for the first); empty for
                                   // the coordinates
  long features_ = 0;
  long leftOut_ = 0;
};
