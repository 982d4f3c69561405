// The meter's reading strings for the model of the build: how long a good
// one is, whether a received string is usable, and conv42old, which decodes
// one into the logger's decoded reading.
#pragma once
#include <cstdint>

#include "core/reading_decode.h"

// Decodes a zero-terminated reading string (live, or read back from a data
// file) into the outputs and the channel slots rdg.civh / rdg.ncivh. Reads
// survey.component (VX42) and survey.instrumentModeSav (manual mode: no
// marker). A string shorter than the model's length decodes as if the
// missing characters were absent: nothing past its terminator is read.
void conv42old(const char* rr, float* cht, float* chb, char* dip, int16_t* gain, char* mkr,
               int16_t* compcurr);

// The length a reading string of this model must have at least.
int dlugstring();

// A received string is usable when it is long enough, starts with "T" and
// its numeric fields are a sign and digits (goodReadingString of the model).
bool goodReadingString(const char* rr, int len);
