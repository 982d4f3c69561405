// Showing each decoded reading: station bookkeeping of a recorded reading,
// and the values, gain, dipole and marker on the logging screen; on the
// graphic screen a recorded reading is also plotted.
#pragma once
#include "core/decoded_reading.h"

void displayData(int logg, const DecodedReading& reading);
