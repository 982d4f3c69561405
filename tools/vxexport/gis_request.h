// Whether a run needs PROJ and GDAL (gis.h), which only vxexport-gis has:
// vxexport hands such a run to it.
#pragma once
#include "options.h"

// A projected system (asked for, or the default UTM zone of a grid or a
// map), or a format written through GDAL.
bool gisRequest(const Options& o);
