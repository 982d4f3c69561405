// The logging run: 0 Monitoring (no data file), -1 logging into the data file.
#pragma once

void logging(int logg);
