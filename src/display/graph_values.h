// A reading's values, gain, dipole and marker on the value and status rows
// of the graphic logging screen.
#pragma once
#include <cstdint>

void showGraphValues(float cht, float chb, int16_t gain, char marker, char dip, int16_t compcurr);
