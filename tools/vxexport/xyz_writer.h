// Readings as the plain XYZ text that contouring and processing programs
// import: header lines beginning "/" naming the columns, a line "Line NAME"
// before each survey line's rows, then a row a reading, blank-separated:
// the two coordinates, station, time and each channel; "*" where a value is
// missing. Comments, stations set by hand and deleted readings are left out.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "crs.h"
#include "export_row.h"
#include "output.h"

class XyzWriter : public RowSink {
 public:
  // system: a description of the coordinates for the header.
  XyzWriter(Output& out, ColumnTable& table, CrsChoice::Kind kind, const std::string& system,
            const std::vector<std::string>& files);
  void row(const Row& r) override;

 private:
  void put(const Value& v);
  Output& out_;
  ColumnTable& table_;
  std::vector<int> columns_;  // of the table, in the order written
  const void* file_ = nullptr;
  int line_ = -1;
};

// A line name without its padding, as UTF-8.
std::string lineName(const Row& r);
