// Rows as a GeoJSON FeatureCollection (RFC 7946: WGS 84, longitude before
// latitude) of Points: the latitude and longitude columns make the
// geometry, every other column of the table is a property (null where the
// row has no value). Rows without a position are left out and counted.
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
  long leftOut() const { return leftOut_; }

 private:
  void text(const Value& v);
  Output& out_;
  ColumnTable& table_;
  int latitude_, longitude_;
  std::vector<std::string> keys_;  // by column: ","name":" ("{"name":" for the first); empty for
                                   // the coordinates
  long features_ = 0;
  long leftOut_ = 0;
};
