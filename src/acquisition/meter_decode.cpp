/*
 * Ties the general decoder to the build's model: conv42old passes the string and the survey's
 * settings to decodeReading, then spreads the result over the caller's variables and the shared
 * rdg slots.
 */
#include "acquisition/meter_decode.h"

#include "core/decoded_reading.h"
#include "core/model.h"
#include "core/survey_setup.h"

int dlugstring() {
  return thisModel().stringLength;
}

bool goodReadingString(const char* rr, int len) {
  return goodReadingString(rr, len, thisModel());
}

void conv42old(const char* rr, float* cht, float* chb, char* dip, int16_t* gain, char* mkr,
               int16_t* compcurr) {
  const DecodeSettings settings{survey.component, survey.instrumentModeSav == 2};
  // The incoming *compcurr is an input to the decoding and is replaced by the result below.
  const DecodedReading r = decodeReading(rr, thisModel(), settings, *compcurr);
  *cht = r.cht;
  *chb = r.chb;
  *dip = r.dip;
  *gain = r.gain;
  *mkr = r.mkr;
  *compcurr = r.compcurr;
  for (int i = 0; i < 6; ++i) {
    rdg.civh[i] = r.civh[i];
    rdg.ncivh[i] = r.ncivh[i];
  }
}
