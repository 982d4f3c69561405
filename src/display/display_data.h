// Showing each decoded reading: station bookkeeping of a recorded reading,
// and the values, gain, dipole and marker on the logging screen; on the
// graphic screen a recorded reading is also plotted.
#pragma once
#include "core/decoded_reading.h"
#include "core/logging_run.h"

void displayData(LoggingState state, const DecodedReading& reading);
