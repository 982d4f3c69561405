// Reading and writing the one-value-a-line text files of the settings.
// A value is one word of the file, and it is a number only when the whole
// word is a decimal number as the meter strings are read (fieldValue): "inf",
// "nan" and "0x10" are not. A read that fails (end of file, not a number)
// leaves the value as it was and returns false, so a chain of reads joined
// with && stops at the first value that cannot be read and keeps every later
// value.
#pragma once
#include <cstdint>

#include "platform/machine/files.h"

// An integer takes the whole part of the number, held within 16 bits.
bool readValue(pc::FILE* f, int16_t& v);
// A number too large for a float is read as the largest float of its sign.
bool readValue(pc::FILE* f, float& v);

// One value and its line end; false when the write was refused.
bool writeLine(pc::FILE* f, int16_t v);
bool writeLine(pc::FILE* f, float v);
