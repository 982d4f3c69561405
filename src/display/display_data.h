// Showing each decoded reading: station bookkeeping of a recorded reading,
// and the values, gain, dipole and marker on the logging screen; on the
// graphic screen a recorded reading is also plotted.
#pragma once
#include <cstdint>

void displayData(int logg, float cht, float chb, int16_t gain, char marker, char dip,
                 int16_t compcurr);
