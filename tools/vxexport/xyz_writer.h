// Readings as the plain XYZ text that contouring and processing programs
// import: header lines beginning "/" naming the columns and saying what the
// time counts, a line "Line NAME" before each survey line's rows, then a
// row a reading, blank-separated: the two coordinates, station, time (in
// seconds, a number) and each channel that has a value in the survey; "*"
// where a value is missing. Comments, stations set by hand and deleted
// readings are left out.
#pragma once
#include <string>
#include <vector>

#include "column_table.h"
#include "crs.h"
#include "export_row.h"
#include "output.h"

// What an XYZ file holds, found in a first walk over the files: the
// channels with a value in a reading it holds, and the day its times count
// from.
class XyzSurvey : public RowSink {
 public:
  explicit XyzSurvey(const ChannelColumns& cols) : cols_(cols) {}
  void row(const Row& r) override;
  std::vector<bool> channels;  // by channel column
  long firstDay = -1;          // days since 1970 of the earliest dated reading; -1 none

 private:
  const ChannelColumns& cols_;
};

class XyzWriter : public RowSink {
 public:
  // system: a description of the coordinates for the header.
  XyzWriter(Output& out, ColumnTable& table, CrsChoice::Kind kind, const std::string& system,
            const std::vector<std::string>& files, const XyzSurvey& survey);
  void row(const Row& r) override;

 private:
  void put(const Value& v);
  Output& out_;
  ColumnTable& table_;
  std::vector<int> columns_;  // of the table, in the order written; the time is -1
  long firstDay_;
  bool dated_;
  const void* file_ = nullptr;
  int line_ = -1;
};

// A line name without its padding, as UTF-8.
std::string lineName(const Row& r);
