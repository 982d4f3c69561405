// The survey gridded into a GeoTIFF through GDAL: one 32-bit float band for
// each channel that has values, described by its column name, NaN where no
// reading lies within the search radius, in the export's projected or local
// system.
#pragma once
#include <string>

#include "columns.h"
#include "grid.h"
#include "survey_points.h"

struct GridRequest {
  double cell = 1.0;
  double radius = 3.0;
  GridAlgorithm algorithm = GridAlgorithm::InverseDistance;
  int epsg = 0;  // 0: local coordinates, no system
};

// False with the reason (nothing to grid, too large a grid, GDAL failed).
bool writeGeoTiff(const SurveyPoints& points, const ChannelColumns& cols, const GridRequest& req,
                  const std::string& path, std::string* error);
