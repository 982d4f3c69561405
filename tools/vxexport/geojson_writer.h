// Rows as a GeoJSON FeatureCollection of RFC 7946: every row a Feature whose
// geometry is a Point in WGS 84 longitude and latitude (the latitude and
// longitude columns), or null for a row without a position; every other
// column of the table is a property (null where the row has no value),
// easting and northing or local x and y among them. No "crs" member: RFC
// 7946 has none, and its geometry is never in another system.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "export_row.h"
#include "output.h"

class GeoJsonWriter : public RowSink {
 public:
  GeoJsonWriter(Output& out, ColumnTable& table);
  void row(const Row& r) override;
  // Closes the collection.
  void finish();
  long withoutGeometry() const { return withoutGeometry_; }

 private:
  void text(const Value& v);
  Output& out_;
  ColumnTable& table_;
  int latitude_, longitude_;       // the columns of the geometry
  std::vector<std::string> keys_;  // by column: ","name":" ("{"name":" for the first); empty for
                                   // the geometry's
  long features_ = 0;
  long withoutGeometry_ = 0;
};
