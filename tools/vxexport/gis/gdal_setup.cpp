#include "gdal_setup.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_spatialref.h>

namespace {

// The first failure GDAL reported since the writer started: what follows
// it (a table that was never made) says less of the cause.
std::string g_firstFailure;

void keepFirstFailure(CPLErr level, CPLErrorNum, const char* message) {
  if (level >= CE_Failure && g_firstFailure.empty() && message) g_firstFailure = message;
}

}  // namespace

void gdalStart() {
  static bool started = false;
  g_firstFailure.clear();
  if (started) return;
  started = true;
  GDALAllRegister();
  CPLSetErrorHandler(keepFirstFailure);
}

std::string gdalError(const std::string& what) {
  const char* m = CPLGetLastErrorMsg();
  std::string reason = !g_firstFailure.empty() ? g_firstFailure : m ? m : "";
  // SQLite's failures come with the whole statement ("sqlite3_exec(CREATE
  // TABLE ...) failed: database or disk is full"): the reason only.
  const size_t failed = reason.rfind(") failed: ");
  if (reason.rfind("sqlite3_", 0) == 0 && failed != std::string::npos)
    reason = reason.substr(failed + 10);
  reason = reason.substr(0, reason.find('\n'));
  // libtiff's name of the function that failed ("_tiffWriteProc:No space
  // left on device").
  const size_t colon = reason.find(':');
  if (colon != std::string::npos && colon + 1 < reason.size() && reason[colon + 1] != ' ' &&
      reason.find(' ') > colon)
    reason = reason.substr(colon + 1);
  if (reason.size() > 200) reason = reason.substr(0, 200) + "...";
  return reason.empty() ? what : what + ": " + reason;
}

OGRSpatialReference* makeReference(int epsg) {
  auto* srs = new OGRSpatialReference();
  // Local coordinates are an undefined Cartesian system (srs_id -1 in a
  // GeoPackage), which no GIS takes for degrees or projects anywhere.
  const OGRErr e = epsg > 0 ? srs->importFromEPSG(epsg)
                            : srs->importFromWkt("LOCAL_CS[\"Undefined Cartesian SRS\"]");
  if (e != OGRERR_NONE) {
    srs->Release();
    return nullptr;
  }
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}
