#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdal_setup.h"
#include "gis.h"
#include "grid.h"

namespace {
// GDAL's triangulation takes some 1.8 kB a reading: a part of a tile with
// more readings than this is made a quarter at a time, down to parts of
// kLeastPart cells across.
constexpr size_t kMostTriangulated = 60000;
constexpr long kLeastPart = 32;

// Whether readings at x, y make no triangle: all at one place, or all on
// one line (within a billionth of how far apart they lie), as a single
// line in local coordinates is.
bool noTriangles(const std::vector<double>& x, const std::vector<double>& y) {
  size_t far = 0;
  double farthest = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    const double d = std::hypot(x[i] - x[0], y[i] - y[0]);
    if (d > farthest) {
      farthest = d;
      far = i;
    }
  }
  if (farthest == 0) return true;
  const double dx = x[far] - x[0], dy = y[far] - y[0];
  for (size_t i = 1; i < x.size(); ++i)
    if (std::fabs(dx * (y[i] - y[0]) - dy * (x[i] - x[0])) > 1e-9 * farthest * farthest)
      return false;
  return true;
}

// The cells across a tile for a grid of `cells` across: a whole tile, or
// the grid rounded up to TIFF's multiple of 16 where it is narrower, so
// that a small grid is not padded (and compressed) to a whole tile.
long tileAcross(long cells, long tile) {
  return std::min(tile, (cells + 15) / 16 * 16);
}
}  // namespace

bool writeGeoTiff(const SurveyPoints& points, const ChannelColumns& cols, const GridRequest& req,
                  const std::string& path, std::string* error) {
  std::vector<size_t> bands;
  for (size_t c = 0; c < points.columns(); ++c)
    if (points.hasValues(c)) bands.push_back(c);
  if (bands.empty()) {
    *error = "no reading has both a position and a value to grid";
    return false;
  }
  GridShape shape;
  if (!gridShape(points.size() ? points.bounds() : SurveyPoints::Bounds{}, points.size(), req.cell,
                 &shape, error, req.maxCells))
    return false;
  const long tileX = tileAcross(shape.columns, req.tile), tileY = tileAcross(shape.rows, req.tile);

  gdalStart();
  // The grid goes out a block of rows at a time: GDAL need not keep more
  // of it than a few blocks, whatever its usual cache.
  if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) CPLSetConfigOption("GDAL_CACHEMAX", "8");
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (!driver) {
    *error = "GDAL has no GeoTIFF driver";
    return false;
  }
  char** co = nullptr;
  co = CSLSetNameValue(co, "COMPRESS", "DEFLATE");
  co = CSLSetNameValue(co, "PREDICTOR", "3");
  co = CSLSetNameValue(co, "INTERLEAVE", "BAND");
  co = CSLSetNameValue(co, "TILED", "YES");
  co = CSLSetNameValue(co, "BLOCKXSIZE", std::to_string(tileX).c_str());
  co = CSLSetNameValue(co, "BLOCKYSIZE", std::to_string(tileY).c_str());
  co = CSLSetNameValue(co, "BIGTIFF", "IF_SAFER");
  GDALDataset* ds =
      driver->Create(path.c_str(), static_cast<int>(shape.columns), static_cast<int>(shape.rows),
                     static_cast<int>(bands.size()), GDT_Float32, co);
  CSLDestroy(co);
  if (!ds) {
    *error = gdalError("cannot create the GeoTIFF");
    return false;
  }
  double transform[6] = {shape.west, shape.cell, 0, shape.north, 0, -shape.cell};
  ds->SetGeoTransform(transform);
  // How it was made, as gdal_grid's -a would say it.
  ds->SetMetadataItem("GRID_ALGORITHM", gridAlgorithmText(req.algorithm, req.radius).c_str());
  if (OGRSpatialReference* srs = makeReference(req.epsg)) {
    ds->SetSpatialRef(srs);
    srs->Release();
  }

  // The grid is made a tile at a time from the readings that can reach it
  // (those within the radius of the tile, for linear interpolation within
  // the overlap): GDAL's search tree or triangulation then holds a tile's
  // readings, not the survey's. A tile with too many readings for one
  // triangulation is made a quarter at a time.
  const bool linear = req.algorithm == GridAlgorithm::Linear;
  const double margin = linear ? std::max(req.radius, req.overlap) : req.radius;
  const long tilesX = (shape.columns + tileX - 1) / tileX,
             tilesY = (shape.rows + tileY - 1) / tileY;
  // A tile's cells within the grid.
  std::vector<float> buffer(
      static_cast<size_t>(std::min(tileX, shape.columns) * std::min(tileY, shape.rows)));
  std::vector<uint32_t> reach;  // the readings within the margin of a row of tiles
  // GDAL is given coordinates from the grid's north-west corner: a
  // triangulation of eastings and northings in the millions is decided
  // with a few digits fewer, and differs with the readings around it.
  const GridShape& local = shape;
  GridShape atCorner = shape;
  atCorner.west = atCorner.north = 0;
  bool ok = true;
  GDALRasterBand* band = nullptr;
  size_t column = 0;
  // The nodes of columns [col0, col0 + ncols) and rows [row0, row0 + nrows)
  // from the readings `from` (which hold all within the margin).
  std::function<void(long, long, long, long, const std::vector<uint32_t>&)> part =
      [&](long col0, long row0, long ncols, long nrows, const std::vector<uint32_t>& from) {
        const double left = shape.west + col0 * shape.cell - margin;
        const double right = shape.west + (col0 + ncols) * shape.cell + margin;
        const double top = shape.north - row0 * shape.cell + margin;
        const double bottom = shape.north - (row0 + nrows) * shape.cell - margin;
        std::vector<uint32_t> mine;
        for (const uint32_t i : from) {
          const auto [px, py] = points.position(i);
          if (px >= left && px <= right && py >= bottom && py <= top) mine.push_back(i);
        }
        if (linear && mine.size() > kMostTriangulated && ncols > kLeastPart && nrows > kLeastPart) {
          const long w = ncols / 2, h = nrows / 2;
          part(col0, row0, w, h, mine);
          part(col0 + w, row0, ncols - w, h, mine);
          part(col0, row0 + h, w, nrows - h, mine);
          part(col0 + w, row0 + h, ncols - w, nrows - h, mine);
          return;
        }
        if (mine.empty()) {
          std::fill(buffer.begin(), buffer.begin() + ncols * nrows, NAN);
        } else {
          std::vector<double> x, y, z;
          x.reserve(mine.size());
          y.reserve(mine.size());
          z.reserve(mine.size());
          for (const uint32_t i : mine) {
            const auto [px, py] = points.position(i);
            x.push_back(px - local.west);
            y.push_back(py - local.north);
            z.push_back(shownValue(points.value(i, column)));
          }
          // Readings that make no triangle cannot be triangulated (qhull
          // fails, and says so at length on standard error): no node lies
          // in a triangle, and each takes what GDAL's linear interpolation
          // gives such a node, the nearest reading within the radius.
          const GridAlgorithm algorithm =
              linear && noTriangles(x, y) ? GridAlgorithm::Nearest : req.algorithm;
          const Gridder g(algorithm, req.radius, x, y, z);
          if (!g.ok() || !g.window(atCorner, col0, row0, ncols, nrows, buffer.data())) {
            *error = gdalError("GDAL cannot grid the readings");
            ok = false;
            return;
          }
        }
        if (band->RasterIO(GF_Write, static_cast<int>(col0), static_cast<int>(row0),
                           static_cast<int>(ncols), static_cast<int>(nrows), buffer.data(),
                           static_cast<int>(ncols), static_cast<int>(nrows), GDT_Float32, 0, 0,
                           nullptr) != CE_None) {
          *error = gdalError("cannot write the GeoTIFF");
          ok = false;
        }
      };
  for (size_t b = 0; b < bands.size() && ok; ++b) {
    column = bands[b];
    band = ds->GetRasterBand(static_cast<int>(b) + 1);
    band->SetDescription(cols.names()[column].c_str());
    band->SetUnitType(cols.unit(static_cast<int>(column)).c_str());
    band->SetNoDataValue(NAN);
    for (long ty = 0; ty < tilesY && ok; ++ty) {
      const double rowTop = shape.north - ty * tileY * shape.cell + margin;
      const double rowBottom = shape.north - (ty + 1) * tileY * shape.cell - margin;
      reach.clear();
      for (size_t i = 0; i < points.size(); ++i) {
        const double py = points.y(i);
        if (py >= rowBottom && py <= rowTop && !std::isnan(points.value(i, column)))
          reach.push_back(static_cast<uint32_t>(i));
      }
      for (long tx = 0; tx < tilesX && ok; ++tx) {
        const long col0 = tx * tileX, row0 = ty * tileY;
        part(col0, row0, std::min(tileX, shape.columns - col0), std::min(tileY, shape.rows - row0),
             reach);
        // Each GeoTIFF tile goes to the file, and out of memory, as soon
        // as it is made.
        if (ok && band->FlushBlock(static_cast<int>(tx), static_cast<int>(ty)) != CE_None) {
          *error = gdalError("cannot write the GeoTIFF");
          ok = false;
        }
      }
    }
  }
  CPLErrorReset();
  GDALClose(ds);
  if (CPLGetLastErrorType() >= CE_Failure && ok) {
    *error = gdalError("cannot write the GeoTIFF");
    ok = false;
  }
  return ok;
}
