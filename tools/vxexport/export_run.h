// One run of vxexport over its files: opens them, exports in the format
// asked for, says on standard error what was damaged or not used, and gives
// the exit status (0 done, 1 a file could not be read or was damaged).
#pragma once
#include <cstdio>
#include <string>

#include "options.h"

// *outputFailed says that the output is not to be kept: writing it failed,
// or the export could not be made (status 1 or 2 as well). The formats
// written through GDAL write the file gdalPath instead of out.
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress,
              bool* outputFailed, const std::string& gdalPath = "");
