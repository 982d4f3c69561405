// vxexport without PROJ and GDAL: runs that need them go to vxexport-gis.
#include "gis.h"

bool gisBuilt() {
  return false;
}

namespace {
// Reason given by each stub below that takes an error; the pointer is written unchecked, so it
// must not be null.
const char kWhy[] = "this program is built without PROJ and GDAL (vxexport-gis has them)";
}

std::unique_ptr<Projection> openProjection(int, std::string* error) {
  *error = kWhy;
  return nullptr;
}

bool findVectorDriver(const std::string&, VectorDriver*, std::string* error) {
  *error = kWhy;
  return false;
}

// Has no error to fill, so it returns a default description; makeLayers() is where a GeoPackage
// run is then refused with the reason.
VectorDriver geoPackageDriver() {
  return {};
}

std::unique_ptr<FileSink> makeLayers(const VectorDriver&, ColumnTable&, CrsChoice::Kind, int,
                                     const std::string&, const std::string&, std::string* error) {
  *error = kWhy;
  return nullptr;
}

bool writeGeoTiff(const SurveyPoints&, const ChannelColumns&, const GridRequest&,
                  const std::string&, std::string* error) {
  *error = kWhy;
  return false;
}
