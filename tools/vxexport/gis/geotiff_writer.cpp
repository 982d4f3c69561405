/*
 * Grids each channel that has values into a band of a tiled GeoTIFF while keeping little in
 * memory. For each band it goes down the rows of tiles, gathers the readings near that row,
 * narrows them to each tile and grids them with a Gridder made for that tile. Finished tiles are
 * flushed at once. The first failure sets ok to false, which ends every loop, and the dataset is
 * closed in either case.
 */
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdal_setup.h"
#include "gis.h"
#include "grid.h"

namespace {
// Must equal BLOCKXSIZE and BLOCKYSIZE below: the flushing divides cell positions by it to get
// GDAL's block numbers.
constexpr long kTile = 512;  // cells, the GeoTIFF's tiles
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
  // bounds() is not asked for when there are no points; gridShape() gets the count as well.
  if (!gridShape(points.size() ? points.bounds() : SurveyPoints::Bounds{}, points.size(), req.cell,
                 &shape, error))
    return false;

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
  co = CSLSetNameValue(co, "BLOCKXSIZE", "512");
  co = CSLSetNameValue(co, "BLOCKYSIZE", "512");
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
  if (OGRSpatialReference* srs = makeReference(req.epsg)) {
    ds->SetSpatialRef(srs);
    srs->Release();
  }

  // The grid is made a tile at a time from the readings that can reach it
  // (those within the radius of the tile): GDAL's search tree then holds a
  // tile's readings, not the survey's. Linear interpolation needs the
  // triangulation of all of them: one tile, a block of rows at a time.
  const bool linear = req.algorithm == GridAlgorithm::Linear;
  const long tw = linear ? shape.columns : kTile, th = linear ? shape.rows : kTile;
  // Rounded up, so a partial tile at the edge counts: 1300 columns give (1300 + 511) / 512 = 3
  // tiles, the last 276 wide.
  const long tilesX = (shape.columns + tw - 1) / tw, tilesY = (shape.rows + th - 1) / th;
  // At most about a million cells at a time. A tile of 512 by 512 fits whole; a linear grid 2000
  // columns wide goes in blocks of up to 524 rows.
  const long blockRows = std::max<long>(1, std::min(th, (1L << 20) / tw));
  std::vector<float> buffer(static_cast<size_t>(blockRows * tw));
  std::vector<uint32_t> reach;  // the readings within the radius of a row of tiles
  std::vector<double> x, y, z;
  bool ok = true;
  for (size_t b = 0; b < bands.size() && ok; ++b) {
    const size_t c = bands[b];
    GDALRasterBand* band = ds->GetRasterBand(static_cast<int>(b) + 1);
    band->SetDescription(cols.names()[c].c_str());
    band->SetUnitType(cols.unit(static_cast<int>(c)).c_str());
    band->SetNoDataValue(NAN);
    for (long ty = 0; ty < tilesY && ok; ++ty) {
      // The strip is widened by the radius on both sides, since a reading outside a tile still
      // counts for cells inside it. With north 1000, cell 1 and radius 3, the second row of tiles
      // takes y from -27 to 491.
      const double rowTop = shape.north - ty * th * shape.cell + req.radius;
      const double rowBottom = shape.north - (ty + 1) * th * shape.cell - req.radius;
      reach.clear();
      // One pass over the survey for each row of tiles; the tiles in it then search only reach.
      // Readings without this channel drop out here.
      for (size_t i = 0; i < points.size(); ++i) {
        const double py = points.y(i);
        if (py >= rowBottom && py <= rowTop && !std::isnan(points.value(i, c)))
          reach.push_back(static_cast<uint32_t>(i));
      }
      for (long tx = 0; tx < tilesX && ok; ++tx) {
        const long col0 = tx * tw, row0 = ty * th;
        const long ncols = std::min(tw, shape.columns - col0),
                   nrows = std::min(th, shape.rows - row0);
        // Neighbouring tiles overlap by the radius, so a reading near an edge goes into both and
        // the cells on either side see the same readings within reach.
        const double left = shape.west + col0 * shape.cell - req.radius;
        const double right = shape.west + (col0 + ncols) * shape.cell + req.radius;
        const double top = shape.north - row0 * shape.cell + req.radius;
        const double bottom = shape.north - (row0 + nrows) * shape.cell - req.radius;
        x.clear();
        y.clear();
        z.clear();
        for (const uint32_t i : reach) {
          const auto [px, py] = points.position(i);
          if (px < left || px > right || py < bottom || py > top) continue;
          x.push_back(px);
          y.push_back(py);
          z.push_back(shownValue(points.value(i, c)));
        }
        // Stays null when no reading can reach the tile, which is then filled with NaN without
        // asking GDAL.
        std::unique_ptr<Gridder> g;
        if (!x.empty()) {
          g = std::make_unique<Gridder>(req.algorithm, req.radius, x, y, z);
          if (!g->ok()) {
            *error = gdalError("GDAL cannot grid the readings");
            ok = false;
            break;
          }
        }
        // Each GeoTIFF tile goes to the file, and out of memory, as soon
        // as its rows are made.
        long flushed = row0;
        // Flushes the tile rows that lie wholly above done, and the short last one once done
        // reaches the end. A half-filled tile must wait, or it would be compressed and written
        // twice. For a linear grid of 1300 rows in blocks of 524, done = 524 flushes tile row 0,
        // 1048 flushes row 1 and 1300 flushes row 2.
        auto flush = [&](long done) {
          for (; ok && (flushed + kTile <= done || (done == row0 + nrows && flushed < done));
               flushed += kTile)
            for (long bx = col0 / kTile; bx <= (col0 + ncols - 1) / kTile && ok; ++bx)
              if (band->FlushBlock(static_cast<int>(bx), static_cast<int>(flushed / kTile)) !=
                  CE_None) {
                *error = gdalError("cannot write the GeoTIFF");
                ok = false;
              }
        };
        for (long row = row0; row < row0 + nrows && ok; row += blockRows) {
          const long n = std::min(blockRows, row0 + nrows - row);
          // The buffer is packed to ncols, not tw, so at the right edge only the first n * ncols
          // values are used.
          if (!g)
            std::fill(buffer.begin(), buffer.begin() + n * ncols, NAN);
          else if (!g->window(shape, col0, row, ncols, n, buffer.data())) {
            *error = gdalError("GDAL cannot grid the readings");
            ok = false;
            break;
          }
          if (band->RasterIO(GF_Write, static_cast<int>(col0), static_cast<int>(row),
                             static_cast<int>(ncols), static_cast<int>(n), buffer.data(),
                             static_cast<int>(ncols), static_cast<int>(n), GDT_Float32, 0, 0,
                             nullptr) != CE_None) {
            *error = gdalError("cannot write the GeoTIFF");
            ok = false;
          }
          // Only after RasterIO() has put the rows into GDAL's blocks is there something to flush.
          if (ok) flush(row + n);
        }
      }
    }
  }
  // Cleared so that an error seen after GDALClose() belongs to the closing, when GDAL writes what
  // is still waiting. The text of an earlier failure is already in *error and is kept.
  CPLErrorReset();
  GDALClose(ds);
  if (CPLGetLastErrorType() >= CE_Failure && ok) {
    *error = gdalError("cannot write the GeoTIFF");
    ok = false;
  }
  return ok;
}
