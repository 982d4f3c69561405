// One run of vxexport over its files: opens them, exports in the format
// asked for, says on standard error what was damaged or not used, and gives
// the exit status: 0 done; 1 a file was damaged (its damaged records
// skipped, the rest exported), or the run failed.
#pragma once
#include <cstdio>

#include "options.h"

// *failed says whether the run failed (status 1 as well): an input could not
// be used (missing, unreadable, a directory, not a data file) or the output
// could not be written. What was exported of the other inputs is then not
// to replace an older output.
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress, bool* failed);
