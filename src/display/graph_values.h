// A reading's values, gain, dipole and marker on the value and status rows
// of the graphic logging screen.
#pragma once
#include "core/decoded_reading.h"

void showGraphValues(const DecodedReading& reading);
