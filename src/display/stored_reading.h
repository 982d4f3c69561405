// A reading record of the data file decoded as the meter's string it holds,
// with the survey settings of the run (component; manual mode).
#pragma once
#include "core/decoded_reading.h"

// rec: a whole reading record ("T" or "2".."6" and the stored string).
DecodedReading decodeStored(const char* rec);
