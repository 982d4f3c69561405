// Where an export goes: standard output, or the file of -o. A regular file
// (or a new one; through a symbolic link, the file it names) is written
// beside its place, synced to the disk and renamed over it only when the
// run has not failed, then its folder synced: a failed run, or a power cut,
// leaves the older file as it was or the new one whole. Anything else (a
// device, a pipe, a link to nothing yet) is written where it is. A GDAL
// vector driver's files (NAME and those beside it) go each by these rules,
// none replaced unless all can be. An output that is one of the inputs is
// refused in every format.
#pragma once
#include <cstdio>

#include "options.h"

// Runs the export of o to its output; the exit status (see export_run.h).
int exportToOutput(const Options& o, std::FILE* messages, bool progress);
