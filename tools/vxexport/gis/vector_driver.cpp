// GDAL's vector drivers by name, with what the layers need to know of them.
#include <gdal_priv.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "gdal_setup.h"
#include "gis.h"

namespace {

const char* item(GDALDriver* d, const char* key) {
  const char* v = d->GetMetadataItem(key);
  return v ? v : "";
}

// A driver that creates vector files: not a database or a service (those
// have a connection prefix, and no file extension), nor a raster format
// that can hold vectors too.
bool writesVectorFiles(GDALDriver* d) {
  return EQUAL(item(d, GDAL_DCAP_VECTOR), "YES") && EQUAL(item(d, GDAL_DCAP_CREATE), "YES") &&
         !EQUAL(item(d, GDAL_DCAP_RASTER), "YES") && !*item(d, GDAL_DMD_CONNECTION_PREFIX) &&
         *item(d, GDAL_DMD_EXTENSIONS);
}

// A driver whose layers take fields of the writer's choosing: the readings'
// columns are their fields (DXF and DGN have fixed ones of their own).
bool holdsFields(GDALDriver* d) {
  return EQUAL(item(d, GDAL_DCAP_CREATE_FIELD), "YES");
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

VectorDriver describe(GDALDriver* d) {
  VectorDriver v;
  v.name = d->GetDescription();
  std::istringstream all(lower(item(d, GDAL_DMD_EXTENSIONS)));
  const std::string own = lower(item(d, GDAL_DMD_EXTENSION));
  if (!own.empty()) v.extensions.push_back(own);
  for (std::string e; all >> e;)
    if (std::find(v.extensions.begin(), v.extensions.end(), e) == v.extensions.end())
      v.extensions.push_back(e);
  v.oneLayerAFile = !EQUAL(item(d, GDAL_DCAP_MULTIPLE_VECTOR_LAYERS), "YES");
  // Formats defined in WGS 84 longitude and latitude: GDAL transforms a
  // projected system into it, but has nothing to make of local metres.
  for (const char* n : {"KML", "LIBKML", "GPX", "GeoJSONSeq"})
    if (v.name == n) v.degreesOnly = true;
  v.shortNames = v.name == "ESRI Shapefile";  // its attributes are a dBASE file
  v.layersInTurn = v.name == "KML" || v.name == "GPX";
  const std::string types = std::string(" ") + item(d, GDAL_DMD_CREATIONFIELDDATATYPES) + " ";
  v.dateTimes = types.find(" DateTime ") != std::string::npos;
  return v;
}

}  // namespace

bool findVectorDriver(const std::string& name, VectorDriver* driver, std::string* error) {
  gdalStart();
  GDALDriverManager* m = GetGDALDriverManager();
  GDALDriver* d = m->GetDriverByName(name.c_str());
  if (d && writesVectorFiles(d) && holdsFields(d)) {
    *driver = describe(d);
    return true;
  }
  std::string known;
  for (int i = 0; i < m->GetDriverCount(); ++i)
    if (GDALDriver* k = m->GetDriver(i); writesVectorFiles(k) && holdsFields(k))
      known += std::string(known.empty() ? "" : ", ") + k->GetDescription();
  const std::string formats =
      "csv, geojson, svg, xyz, gpkg, geotiff or map, or one of GDAL's "
      "vector formats: " +
      known;
  if (d && writesVectorFiles(d))
    *error = "GDAL's " + name +
             " format cannot hold the readings' values as fields; choose another (" + formats + ")";
  else
    *error = "no format named '" + name + "' (" + formats + ")";
  return false;
}

VectorDriver geoPackageDriver() {
  VectorDriver v;
  v.name = "GPKG";
  v.extensions = {"gpkg"};
  v.dateTimes = true;
  return v;
}
