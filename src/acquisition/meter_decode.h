// The meter's reading strings: how long a good one is, whether a received
// string is usable, what its status character says about the trigger, and
// how it turns into channel values for the meter model of the build.
#pragma once
#include <cstdint>

// Decodes a zero-terminated reading string (live, or read back from a data
// file) into the outputs and the channel slots rdg.civh / rdg.ncivh. Reads
// survey.component (VX42) and survey.instrumentModeSav (manual mode: no
// marker). A string shorter than the model's length decodes as if the
// missing characters were absent: nothing past its terminator is read.
void conv42old(const char* rr, float* cht, float* chb, char* dip, int16_t* gain, char* mkr,
               int16_t* compcurr);

// The length a reading string of this model must have at least.
int dlugstring();

// A received string is usable when it is long enough and starts with "T".
bool goodReadingString(const char* rr, int len);

// The record-this-reading state after looking at a string's status
// character: 1 record, 0 not, -1 trigger still held after a recorded
// reading (manual mode records one reading per trigger press). Wheel mode
// and strings without the leading "T" leave the state as it was.
int16_t triggerState(const char* rr, int16_t manual, int16_t instrumentModeSav);

// The status character with bit 7 dropped (0 for a string shorter than two
// characters).
int statusBits(const char* rr);

// The reading of a numeric field, as the C library's atof reads it, but
// decimal only and independent of the host's locale: leading white space,
// an optional sign, digits with an optional point and exponent; 0 when no
// number starts there.
double fieldValue(const char* s);
