// What needs PROJ and GDAL, behind one interface: projected coordinates, the
// GeoPackage and the gridded GeoTIFF. vxexport itself is built without the
// two libraries (they cost more memory at start-up than a CSV export uses
// in all); vxexport-gis is the same program with them, and vxexport hands
// it every run that needs them (see gisRequest()).
#pragma once
#include <memory>
#include <string>

#include "column_table.h"
#include "columns.h"
#include "crs.h"
#include "export_row.h"
#include "options.h"
#include "survey_points.h"

// Whether this program has PROJ and GDAL.
bool gisBuilt();
// Whether a run needs them: a projected system (asked for, or the default
// UTM zone of a grid or a map), a GeoPackage or a GeoTIFF.
bool gisRequest(const Options& o);

// A transform to EPSG:epsg; nullptr, with the reason, for a code PROJ does
// not know or a system that is not projected.
std::unique_ptr<Projection> openProjection(int epsg, std::string* error);

// Rows into a file that is finished as a whole.
class FileSink : public RowSink {
 public:
  // Writes what waits and closes the file; false with the reason.
  virtual bool finish(std::string* error) = 0;
};
// A GeoPackage at path (gis/gpkg_writer.h); nullptr with the reason.
// epsg: 4326 for degrees, that of the projected system, or 0 (local).
std::unique_ptr<FileSink> makeGeoPackage(ColumnTable& table, CrsChoice::Kind kind, int epsg,
                                         const std::string& path, std::string* error);

struct GridRequest {
  double cell = 1.0;
  double radius = 3.0;
  GridAlgorithm algorithm = GridAlgorithm::InverseDistance;
  int epsg = 0;  // 0: local coordinates, no system
};
// The survey gridded into a GeoTIFF at path (gis/geotiff_writer.cpp): one
// 32-bit float band for each channel that has values, described by its
// column name, NaN where no reading lies within the search radius. False
// with the reason (nothing to grid, too large a grid, GDAL failed).
bool writeGeoTiff(const SurveyPoints& points, const ChannelColumns& cols, const GridRequest& req,
                  const std::string& path, std::string* error);
