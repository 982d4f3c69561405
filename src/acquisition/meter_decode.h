// The meter's reading strings for the model of the build: how long a good
// one is, whether a received string is usable, and the reading a string
// holds as the current survey setup gives its meaning.
#pragma once
#include <cstdint>

#include "core/reading_decode.h"

// The reading of a zero-terminated string of this build's meter (live, or
// read back from a data file), decoded with survey.component (VX42) and
// survey.instrumentModeSav (manual mode: no marker). A string shorter than
// the model's length decodes as if the missing characters were absent:
// nothing past its terminator is read. compcurr stays previousCompcurr for
// models whose strings do not report it.
DecodedReading decodeMeterReading(const char* rr, int16_t previousCompcurr = 0);

// The length a reading string of this model must have at least.
int meterStringLength();

// A received string is usable when it is long enough, starts with "T" and
// its numeric fields are a sign and digits (goodReadingString of the model).
bool goodReadingString(const char* rr, int len);
