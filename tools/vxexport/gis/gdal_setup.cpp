/*
 * Sets GDAL up once, turns its last error into text and builds spatial references. gdalStart()
 * comes before other GDAL work, so that errors are not printed but stay readable for gdalError().
 */
#include "gdal_setup.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_spatialref.h>

void gdalStart() {
  static bool started = false;
  if (started) return;
  started = true;
  GDALAllRegister();
  CPLSetErrorHandler(CPLQuietErrorHandler);
}

std::string gdalError(const std::string& otherwise) {
  const char* m = CPLGetLastErrorMsg();
  return m && *m ? std::string(m) : otherwise;
}

OGRSpatialReference* makeReference(int epsg) {
  if (epsg <= 0) return nullptr;
  auto* srs = new OGRSpatialReference();
  if (srs->importFromEPSG(epsg) != OGRERR_NONE) {
    srs->Release();
    return nullptr;
  }
  // Without this, GDAL 3 takes EPSG:4326 as latitude before longitude.
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}
