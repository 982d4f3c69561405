// The logging run: 0 Monitoring (no data file), -1 logging into the data file.
#pragma once
#include <cstdint>

void logging(int logg);
int getReading(int logg);
