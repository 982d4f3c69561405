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
  if (!gridShape(points.x, points.y, req.cell, &shape, error)) return false;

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
  const long tilesX = (shape.columns + tw - 1) / tw, tilesY = (shape.rows + th - 1) / th;
  const long reachX = static_cast<long>(std::ceil(req.radius / (tw * shape.cell)));
  const long reachY = static_cast<long>(std::ceil(req.radius / (th * shape.cell)));
  const long blockRows = std::max<long>(1, std::min(th, (1L << 20) / tw));
  std::vector<float> buffer(static_cast<size_t>(blockRows * tw));
  std::vector<uint32_t> order, start;
  std::vector<double> x, y, z;
  bool ok = true;
  for (size_t b = 0; b < bands.size() && ok; ++b) {
    const size_t c = bands[b];
    GDALRasterBand* band = ds->GetRasterBand(static_cast<int>(b) + 1);
    band->SetDescription(cols.names()[c].c_str());
    band->SetUnitType(cols.unit(static_cast<int>(c)).c_str());
    band->SetNoDataValue(NAN);
    // The readings with a value, by the tile they lie in.
    auto tileOf = [&](size_t i) {
      const long tx = std::clamp(static_cast<long>((points.x[i] - shape.west) / (tw * shape.cell)),
                                 0L, tilesX - 1);
      const long ty = std::clamp(static_cast<long>((shape.north - points.y[i]) / (th * shape.cell)),
                                 0L, tilesY - 1);
      return static_cast<size_t>(ty * tilesX + tx);
    };
    start.assign(static_cast<size_t>(tilesX * tilesY) + 1, 0);
    for (size_t i = 0; i < points.size(); ++i)
      if (!std::isnan(points.value(i, c))) ++start[tileOf(i) + 1];
    for (size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
    order.resize(start.back());
    {
      std::vector<uint32_t> next(start.begin(), start.end() - 1);
      for (size_t i = 0; i < points.size(); ++i)
        if (!std::isnan(points.value(i, c))) order[next[tileOf(i)]++] = static_cast<uint32_t>(i);
    }
    for (long ty = 0; ty < tilesY && ok; ++ty)
      for (long tx = 0; tx < tilesX && ok; ++tx) {
        const long col0 = tx * tw, row0 = ty * th;
        const long ncols = std::min(tw, shape.columns - col0),
                   nrows = std::min(th, shape.rows - row0);
        const double left = shape.west + col0 * shape.cell - req.radius;
        const double right = shape.west + (col0 + ncols) * shape.cell + req.radius;
        const double top = shape.north - row0 * shape.cell + req.radius;
        const double bottom = shape.north - (row0 + nrows) * shape.cell - req.radius;
        x.clear();
        y.clear();
        z.clear();
        for (long sy = std::max(0L, ty - reachY); sy <= std::min(tilesY - 1, ty + reachY); ++sy)
          for (long sx = std::max(0L, tx - reachX); sx <= std::min(tilesX - 1, tx + reachX); ++sx) {
            const size_t t = static_cast<size_t>(sy * tilesX + sx);
            for (uint32_t k = start[t]; k < start[t + 1]; ++k) {
              const uint32_t i = order[k];
              const double px = points.x[i], py = points.y[i];
              if (px < left || px > right || py < bottom || py > top) continue;
              x.push_back(px);
              y.push_back(py);
              z.push_back(shownValue(points.value(i, c)));
            }
          }
        std::unique_ptr<Gridder> g;
        if (!x.empty()) {
          g = std::make_unique<Gridder>(req.algorithm, req.radius, x, y, z);
          if (!g->ok()) {
            *error = gdalError("GDAL cannot grid the readings");
            ok = false;
            break;
          }
        }
        for (long row = row0; row < row0 + nrows && ok; row += blockRows) {
          const long n = std::min(blockRows, row0 + nrows - row);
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
