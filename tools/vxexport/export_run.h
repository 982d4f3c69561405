// One run of vxexport over its files: opens them, exports in the format
// asked for, says on standard error what was damaged or not used, and gives
// the exit status: 0 done; 1 a file was damaged (its damaged records
// skipped, the rest exported), or the run failed.
#pragma once
#include <cstdio>
#include <string>

#include "options.h"

// *failed says whether the run failed (status 1 or 2 as well): an input
// could not be used (missing, unreadable, a directory, not a data file), the
// export could not be made (no UTM zone, a file without a fix in one, a
// survey too wide for one, a line name local coordinates cannot read,
// nothing to grid), a --channel the files do not have (status 2), or the
// output could not be written. What was exported of the other inputs is
// then not to replace an older output.
// The formats written through GDAL write the file gdalPath instead of out.
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress, bool* failed,
              const std::string& gdalPath = "");
