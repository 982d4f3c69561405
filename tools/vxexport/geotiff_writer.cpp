/*
 * Grids the survey channel by channel and writes each as a band of a GeoTIFF. The grid's shape is
 * settled first and shared by the bands; then each channel's readings go into a Gridder of their
 * own, whose rows are written block by block. The first failure ends the loops, but the dataset is
 * still closed.
 */
#include "geotiff_writer.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdal_setup.h"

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
  // Checked before Create(), so a grid that is refused leaves an existing file at path untouched.
  if (!gridShape(points.x, points.y, req.cell, &shape, error)) return false;

  gdalStart();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (!driver) {
    *error = "GDAL has no GeoTIFF driver";
    return false;
  }
  char** co = nullptr;
  co = CSLSetNameValue(co, "COMPRESS", "DEFLATE");
  // Predictor 3 is the floating-point one; it fits only because the bands are GDT_Float32.
  co = CSLSetNameValue(co, "PREDICTOR", "3");
  co = CSLSetNameValue(co, "INTERLEAVE", "BAND");
  co = CSLSetNameValue(co, "BIGTIFF", "IF_SAFER");
  GDALDataset* ds =
      driver->Create(path.c_str(), static_cast<int>(shape.columns), static_cast<int>(shape.rows),
                     static_cast<int>(bands.size()), GDT_Float32, co);
  CSLDestroy(co);
  if (!ds) {
    *error = gdalError("cannot create the GeoTIFF");
    return false;
  }
  // Origin at the north-west corner; the cell height is negative because rows run from north to
  // south.
  double transform[6] = {shape.west, shape.cell, 0, shape.north, 0, -shape.cell};
  ds->SetGeoTransform(transform);
  if (OGRSpatialReference* srs = makeReference(req.epsg)) {
    ds->SetSpatialRef(srs);
    srs->Release();
  }

  bool ok = true;
  // About a million cells at a time, some 4 MB of floats: 1000 columns give 1048 rows. A grid
  // wider than 2^20 still gets one row.
  const long block = std::max<long>(1, (1L << 20) / shape.columns);
  std::vector<float> buffer(static_cast<size_t>(std::min(block, shape.rows) * shape.columns));
  std::vector<double> x, y, z;
  for (size_t b = 0; b < bands.size() && ok; ++b) {
    const size_t c = bands[b];
    x.clear();
    y.clear();
    z.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const float v = points.value(i, c);
      // A reading may lack this channel and still serve another, so the points are gathered anew
      // for each band.
      if (std::isnan(v)) continue;
      x.push_back(points.x[i]);
      y.push_back(points.y[i]);
      z.push_back(v);
    }
    GDALRasterBand* band = ds->GetRasterBand(static_cast<int>(b) + 1);
    band->SetDescription(cols.names()[c].c_str());
    band->SetUnitType(cols.unit(static_cast<int>(c)).c_str());
    band->SetNoDataValue(NAN);
    Gridder g(req.algorithm, req.radius, x, y, z);
    if (!g.ok()) {
      *error = gdalError("GDAL cannot grid the readings");
      ok = false;
      break;
    }
    for (long row = 0; row < shape.rows && ok; row += block) {
      const long n = std::min(block, shape.rows - row);
      if (!g.rows(shape, row, n, buffer.data())) {
        *error = gdalError("GDAL cannot grid the readings");
        ok = false;
      } else if (band->RasterIO(GF_Write, 0, static_cast<int>(row), static_cast<int>(shape.columns),
                                static_cast<int>(n), buffer.data(), static_cast<int>(shape.columns),
                                static_cast<int>(n), GDT_Float32, 0, 0, nullptr) != CE_None) {
        *error = gdalError("cannot write the GeoTIFF");
        ok = false;
      }
    }
  }
  // GDAL may write waiting data only on closing. Clearing the old error first means that one found
  // afterwards comes from GDALClose(); an earlier failure keeps its own message.
  CPLErrorReset();
  GDALClose(ds);
  if (CPLGetLastErrorType() >= CE_Failure && ok) {
    *error = gdalError("cannot write the GeoTIFF");
    ok = false;
  }
  return ok;
}
