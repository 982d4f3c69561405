/*
 * One of three tests suffices; giving any system switches off the default-zone one.
 */
#include "gis_request.h"

bool gisRequest(const Options& o) {
  const bool projected = o.crs.kind == CrsChoice::Kind::Utm || o.crs.kind == CrsChoice::Kind::Epsg;
  const bool byDefault = !o.crs.given && (o.format == Format::Map || o.format == Format::GeoTiff);
  return projected || byDefault || gdalFormat(o.format);
}
