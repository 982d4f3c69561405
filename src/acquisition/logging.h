// The logging run: 0 Monitoring (no data file), -1 logging into the data file.
#pragma once
#include <cstdint>

void logging(int logg);
int getReading(int logg);
// Free bytes on the working directory's drive less 9900, never below 0.
int32_t diskcheck();
