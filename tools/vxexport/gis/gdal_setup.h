// GDAL for the writers that go through it: drivers registered once, its
// messages kept for ours instead of printed, the spatial reference of the
// export's coordinate system.
#pragma once
#include <string>

class OGRSpatialReference;

void gdalStart();
// GDAL's last error message, or `otherwise`.
std::string gdalError(const std::string& otherwise);

// The spatial reference of an EPSG code (4326 for WGS 84 degrees), with
// coordinates in longitude-latitude or easting-northing order; nullptr for
// 0 (local coordinates). The caller releases it.
OGRSpatialReference* makeReference(int epsg);
