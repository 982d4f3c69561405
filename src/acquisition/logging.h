// The logging run: Monitoring (live values, no data file), or logging into
// the data file from Stand-by.
#pragma once
#include "core/logging_run.h"

void logging(LoggingState state);
int getReading(LoggingState state);
