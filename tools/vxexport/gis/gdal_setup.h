// GDAL for the writers that go through it: drivers registered once, its
// messages kept for ours instead of printed, the spatial reference of the
// export's coordinate system.
#pragma once
#include <string>

class OGRSpatialReference;

// Registers the drivers once; each writer calls it as it starts, and its
// errors are its own from then on.
void gdalStart();
// `what` ("cannot write the GeoPackage") and the reason of GDAL's first
// error since gdalStart(), on one line (an SQLite failure without its
// statement).
std::string gdalError(const std::string& what);

// The spatial reference of an EPSG code (4326 for WGS 84 degrees), with
// coordinates in longitude-latitude or easting-northing order; for 0 (local
// coordinates) an undefined Cartesian system. The caller releases it.
OGRSpatialReference* makeReference(int epsg);
