/*
 * Ties the general string check and decoder to the build's model and the survey setup, which is
 * read at each call, so changing the setup changes how the same string decodes.
 */
#include "acquisition/meter_decode.h"

#include "core/decoded_reading.h"
#include "core/model.h"
#include "core/survey_setup.h"

int meterStringLength() {
  return thisModel().stringLength;
}

bool goodReadingString(const char* rr, int len) {
  return goodReadingString(rr, len, thisModel());
}

DecodedReading decodeMeterReading(const char* rr, int16_t previousCompcurr) {
  const DecodeSettings settings{survey.component, survey.instrumentModeSav == 2};
  return decodeReading(rr, thisModel(), settings, previousCompcurr);
}
