/*
 * Copies the record's first stringLength bytes into a zeroed 13-byte buffer, which leaves room for
 * a terminator up to length 12.
 */
#include "display/stored_reading.h"

#include <cstring>

#include "core/model.h"
#include "core/reading_decode.h"
#include "core/survey_setup.h"

DecodedReading decodeStored(const char* rec) {
  const MeterModel& m = thisModel();
  char rr[13] = {};
  std::memcpy(rr, rec, static_cast<size_t>(m.stringLength));
  return decodeReading(rr, m, {survey.component, survey.instrumentModeSav == 2});
}
