/*
 * Decodes a record's text under the current model and survey settings, which must suit it.
 */
#include "display/stored_reading.h"

#include "core/model.h"
#include "core/reading_decode.h"
#include "core/survey_setup.h"

DecodedReading decodeStored(const ReadingRecord& rec) {
  return decodeReading(rec.text, thisModel(), {survey.component, survey.instrumentModeSav == 2});
}
