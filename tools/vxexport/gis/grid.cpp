/*
 * Lays a grid over the survey and fills it through GDAL. gridShape() fixes the extent and node
 * counts, gridAlgorithmText() writes the algorithm as GDAL's option string, and a Gridder parses
 * that string once into a context that window() then evaluates block by block.
 */
#include "grid.h"

#include <cpl_conv.h>
#include <gdal_alg.h>
#include <gdalgrid.h>

#include <cmath>
#include <cstdio>

#include "gdal_setup.h"

bool gridShape(const SurveyPoints::Bounds& box, size_t count, double cell, GridShape* s,
               std::string* error, double maxCells) {
  if (count == 0) {
    *error = "no reading has a position to grid";
    return false;
  }
  const double x0 = box.west, x1 = box.east, y0 = box.south, y1 = box.north;
  // Bounds are rounded to the nearest node, not outwards: with cell 10, west 12 and east 47 give
  // c0 = 1 and c1 = 5, so five columns with nodes at 10 to 50.
  const double c0 = std::round(x0 / cell), c1 = std::round(x1 / cell);
  const double r0 = std::round(y0 / cell), r1 = std::round(y1 / cell);
  const double columns = c1 - c0 + 1, rows = r1 - r0 + 1;
  // Compared as doubles, before the casts to long, so a huge extent is refused rather than
  // overflowing.
  if (columns * rows > maxCells) {
    char b[160];
    std::snprintf(b, sizeof b,
                  "a grid of %.0f by %.0f cells of %g m is more than %.0e cells: take a larger "
                  "--cell",
                  columns, rows, cell, maxCells);
    *error = b;
    return false;
  }
  s->cell = cell;
  s->columns = static_cast<long>(columns);
  s->rows = static_cast<long>(rows);
  // Half a cell out from the first node, since west and north are outer edges: 5 in the example
  // above.
  s->west = (c0 - 0.5) * cell;
  s->north = (r1 + 0.5) * cell;
  return true;
}

std::string gridAlgorithmText(GridAlgorithm a, double radius) {
  char b[160];
  switch (a) {
    case GridAlgorithm::Nearest:
      std::snprintf(b, sizeof b, "nearest:radius1=%.17g:radius2=%.17g:nodata=nan", radius, radius);
      break;
    case GridAlgorithm::Linear:
      std::snprintf(b, sizeof b, "linear:radius=%.17g:nodata=nan", radius);
      break;
    case GridAlgorithm::InverseDistance:
    default:
      std::snprintf(b, sizeof b,
                    "invdistnn:power=2.0:radius=%.17g:max_points=12:min_points=0:nodata=nan",
                    radius);
      break;
  }
  return b;
}

Gridder::Gridder(GridAlgorithm a, double radius, const std::vector<double>& x,
                 const std::vector<double>& y, const std::vector<double>& z) {
  gdalStart();
  GDALGridAlgorithm alg;
  void* options = nullptr;
  // On failure context_ stays null, which ok() reports.
  if (ParseAlgorithmAndOptions(gridAlgorithmText(a, radius).c_str(), &alg, &options) != CE_None)
    return;
  // The count comes from x alone, so y and z must be as long.
  context_ = GDALGridContextCreate(alg, options, static_cast<GUInt32>(x.size()), x.data(), y.data(),
                                   z.data(), TRUE);
  CPLFree(options);
}

Gridder::~Gridder() {
  if (context_) GDALGridContextFree(context_);
}

// Call only once ok() is true.
bool Gridder::window(const GridShape& s, long column, long row, long columns, long rows,
                     float* out) const {
  // GDAL puts node j of a span at its start + (j + 0.5) * step: a span from
  // north to south gives rows from north to south.
  const double left = s.west + column * s.cell, top = s.north - row * s.cell;
  return GDALGridContextProcess(context_, left, left + columns * s.cell, top, top - rows * s.cell,
                                static_cast<GUInt32>(columns), static_cast<GUInt32>(rows),
                                GDT_Float32, out, nullptr, nullptr) == CE_None;
}
