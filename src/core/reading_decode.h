// Reading strings of every model, as plain functions of the string, the
// model and the few survey settings that change their meaning. Nothing here
// reads or writes the logger's state, so PC programs, tests and fuzz targets
// decode strings of any model.
#pragma once
#include <cstdint>

#include "core/decoded_reading.h"
#include "core/model.h"

// The survey settings a string's meaning depends on.
struct DecodeSettings {
  int component = 2;        // VX42: 0 conductivity and in-phase, else in-phase only
  bool manualMode = false;  // bit 6 is the trigger, not a marker
};

// Decodes a zero-terminated reading string (live, or read back from a data
// file). A string shorter than the model's length decodes as if the missing
// characters were absent: nothing past its terminator is read. compcurr is
// left at its value in `previous` for models that do not report it.
DecodedReading decodeReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                             int16_t previousCompcurr = 0);

// True when the numeric fields that the model reads from the string hold
// numbers (blanks around an optional sign and digits with an optional
// point), as every string the meter sends does: a string that fails was
// garbled on the wire or in a file.
bool readingFieldsValid(const char* rr, const MeterModel& m);

// Both at once: false when the fields are not valid, otherwise true with
// the reading in *out (decodeReading's, bit for bit).
bool decodeValidReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                        int16_t previousCompcurr, DecodedReading* out);

// A received string (len characters) is usable when it is long enough,
// starts with "T" and its numeric fields are as the meter writes them: a
// sign and four digits (the FLO42: three digits each). Line noise that
// happens to start with "T" and has the length is not a reading.
bool goodReadingString(const char* rr, int len, const MeterModel& m);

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
// The same, and *end is set just past the number (to s when no number starts
// there), so that a caller can tell a number from a word that begins with one.
double fieldValue(const char* s, const char** end);
