// The stage that gives rows their place in a projected or local system:
// easting and northing from the row's position through PROJ, or x and y
// from the line's name and the station. Rows pass on in order, counted.
#pragma once
#include <string>

#include "crs.h"
#include "export_row.h"

class Coordinates : public RowSink {
 public:
  // proj with a projected system; nullptr for local coordinates.
  Coordinates(const CrsChoice& crs, const Projection* proj, RowSink& out)
      : crs_(crs), proj_(proj), out_(out) {}
  void row(const Row& r) override;

  long rows = 0;
  long without = 0;      // rows left without coordinates (no position, no line)
  long failed = 0;       // positions PROJ could not transform
  bool badLine = false;  // a line name that is not a number, under local
  std::string badLineText;
  // The counts start again for the next file.
  void nextFile() { rows = without = failed = 0; }

 private:
  const CrsChoice& crs_;
  const Projection* proj_;
  RowSink& out_;
  const void* lineFile_ = nullptr;
  int lineNumber_ = -1;
  bool lineOk_ = false;
  double line_ = 0.0;
};
