// One run of vxexport over its files: opens them, exports in the format
// asked for, says on standard error what was damaged or not used, and gives
// the exit status: 0 done; 1 a file was damaged (its damaged records
// skipped, the rest exported), or the run failed.
#pragma once
#include <cstdio>
#include <string>

#include "options.h"

struct VectorDriver;

// Where the formats written through GDAL go, in place of out: the file at
// path. A fuzz target keeps GDAL's own cost of a file (a GeoPackage's whole
// schema) out of each input: a path in GDAL's memory (/vsimem/), the
// layers through GDAL's Memory driver, small tiles and grids.
struct GdalOutput {
  std::string path;
  const VectorDriver* layers = nullptr;  // the layers' driver, in place of the format's
  long tile = 0;                         // the most cells across a GeoTIFF tile; 0: the usual
  double maxCells = 0;                   // the most cells of a grid; 0: the usual
};

// *failed says whether the run failed (status 1 or 2 as well): an input
// could not be used (missing, unreadable, a directory, not a data file), the
// export could not be made (no UTM zone, a file without a fix in one, a
// survey too wide for one, a line name local coordinates cannot read,
// nothing to grid, too large a grid), a --channel the files do not have
// (status 2), or the output could not be written. What was exported of the
// other inputs is then not to replace an older output.
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress, bool* failed,
              const GdalOutput& gdal = {});
