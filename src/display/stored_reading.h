// A reading record of the data file decoded as the meter's string it holds,
// with the survey settings of the run (component; manual mode).
#pragma once
#include "core/decoded_reading.h"
#include "records/record_reader.h"

DecodedReading decodeStored(const ReadingRecord& rec);
