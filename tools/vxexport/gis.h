// What needs PROJ and GDAL, behind one interface: projected coordinates, the
// GeoPackage and GDAL's other vector formats, and the gridded GeoTIFF.
// vxexport itself is built without the two libraries (they cost more memory
// at start-up than a CSV export uses in all); vxexport-gis is the same
// program with them, and vxexport hands it every run that needs them (see
// gis_request.h).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "column_table.h"
#include "columns.h"
#include "crs.h"
#include "export_row.h"
#include "options.h"
#include "survey_points.h"

// Whether this program has PROJ and GDAL.
bool gisBuilt();

// A transform to EPSG:epsg; nullptr, with the reason, for a code PROJ does
// not know or a system that is not projected. It is for the thread that
// opened it, which keeps PROJ's context and the last transforms made.
std::unique_ptr<Projection> openProjection(int epsg, std::string* error);

// Rows into a file that is finished as a whole.
class FileSink : public RowSink {
 public:
  // Writes what waits and closes the file; false with the reason.
  virtual bool finish(std::string* error) = 0;
};
// A GDAL vector driver that writes files, as the layers need to know it.
struct VectorDriver {
  std::string name;                     // GDAL's ("ESRI Shapefile")
  std::vector<std::string> extensions;  // of its files, lower case; the first is its own
  bool oneLayerAFile = false;           // lines and comments go to files of their own beside
  bool degreesOnly = false;             // holds WGS 84 longitude and latitude only (KML, GPX)
  bool shortNames = false;              // field names of at most 10 characters (dBASE)
  bool dateTimes = false;               // has a date-and-time field type
  bool layersInTurn = false;            // writes one layer after the other (KML)
};
// The driver of a name, in any case: GDAL's vector drivers that create
// files (not databases or services). False with the reason, naming those
// that can be asked for.
bool findVectorDriver(const std::string& name, VectorDriver* driver, std::string* error);
// The GeoPackage's driver.
VectorDriver geoPackageDriver();
// The survey's layers (gis/gpkg_writer.h) through a driver at path (ending
// in ".extension", one of the driver's); nullptr with the reason. epsg: 4326 for
// degrees, that of the projected system, or 0 (local).
std::unique_ptr<FileSink> makeLayers(const VectorDriver& driver, ColumnTable& table,
                                     CrsChoice::Kind kind, int epsg, const std::string& path,
                                     const std::string& extension, std::string* error);

// The most cells a grid may hold, and across a GeoTIFF tile.
constexpr double kMaxGridCells = 1e8;
constexpr long kGeoTiffTile = 512;

struct GridRequest {
  double cell = 1.0;
  double radius = 3.0;
  GridAlgorithm algorithm = GridAlgorithm::InverseDistance;
  int epsg = 0;  // 0: local coordinates, no system
  // Linear interpolation triangulates each tile of the grid with the
  // readings this far around it (at least the radius): the triangles that
  // reach into a tile from no further out are those of one triangulation
  // of the whole survey.
  double overlap = 0.0;
  // A larger grid is refused; a grid narrower than a tile gets tiles as
  // narrow as TIFF allows around it (a multiple of 16 cells).
  double maxCells = kMaxGridCells;
  long tile = kGeoTiffTile;  // a multiple of 16
};
// The survey gridded into a GeoTIFF at path (gis/geotiff_writer.cpp): one
// 32-bit float band for each channel that has values, described by its
// column name, NaN where no reading lies within the search radius. False
// with the reason (nothing to grid, too large a grid, GDAL failed).
bool writeGeoTiff(const SurveyPoints& points, const ChannelColumns& cols, const GridRequest& req,
                  const std::string& path, std::string* error);
