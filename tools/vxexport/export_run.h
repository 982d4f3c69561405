// One run of vxexport over its files: opens them, exports in the format
// asked for, says on standard error what was damaged or not used, and gives
// the exit status (0 done, 1 a file could not be read or was damaged).
#pragma once
#include <cstdio>

#include "options.h"

// *outputFailed says whether writing the output failed (status 1 as well).
int runExport(const Options& o, std::FILE* out, std::FILE* messages, bool progress,
              bool* outputFailed);
