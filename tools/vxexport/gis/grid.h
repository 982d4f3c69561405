// Gridding through GDAL: the nodes of a grid over the survey, on round
// multiples of the cell size, and the values at the nodes by inverse
// distance to a power within a search radius (or the nearest reading, or
// linear interpolation in a triangulation), rows from north to south.
#pragma once
#include <string>
#include <vector>

#include "gis.h"
#include "options.h"
#include "survey_points.h"

struct GridShape {
  double west = 0, north = 0;  // the outer corner of the north-west cell
  double cell = 0;
  long columns = 0, rows = 0;
  // The centre of node (column, row); row 0 is the northernmost.
  double nodeX(long c) const { return west + (c + 0.5) * cell; }
  double nodeY(long r) const { return north - (r + 0.5) * cell; }
};

// The grid over count points within box with nodes on multiples of cell;
// false with the reason when there are no points or it would hold more
// than maxCells cells.
bool gridShape(const SurveyPoints::Bounds& box, size_t count, double cell, GridShape* shape,
               std::string* error, double maxCells = kMaxGridCells);

// GDAL's description of the algorithm ("invdistnn:power=2:radius=..."),
// the one gdal_grid takes with -a; no-data is NaN.
std::string gridAlgorithmText(GridAlgorithm a, double radius);

// Values of one band at the nodes, a block of rows at a time.
class Gridder {
 public:
  // The points stay the caller's while the gridder lives.
  Gridder(GridAlgorithm a, double radius, const std::vector<double>& x,
          const std::vector<double>& y, const std::vector<double>& z);
  ~Gridder();
  Gridder(const Gridder&) = delete;
  Gridder& operator=(const Gridder&) = delete;
  bool ok() const { return context_ != nullptr; }
  // The nodes of columns [column, column + columns) and rows [row, row +
  // rows) of shape into out (rows * columns floats, row by row).
  bool window(const GridShape& shape, long column, long row, long columns, long rows,
              float* out) const;

 private:
  struct GDALGridContext* context_ = nullptr;
};
