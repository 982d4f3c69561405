// Where an export goes: standard output, or the file of -o. A regular file
// (or a new one) is written beside its place and renamed over it only when
// the run has not failed, so a failed run leaves an older file as it was.
// Anything else (a device, a pipe, a symbolic link) is written where it is.
#pragma once
#include <cstdio>

#include "options.h"

// Runs the export of o to its output; the exit status (see export_run.h).
int exportToOutput(const Options& o, std::FILE* messages, bool progress);
