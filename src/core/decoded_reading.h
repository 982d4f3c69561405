// A reading as the decoder returns it (core/reading_decode.h): its values,
// range, dipole and marker, and the channel slots it fills. It is a value
// handed from the decoder to the recorder and the display, never state.
#pragma once
#include <cstdint>

struct DecodedReading {
  float cht = 0.0f;       // first channel value
  float chb = 0.0f;       // second channel value
  char dip = 'V';         // 'V' or 'H'
  int16_t gain = 0;       // range of the reading
  char mkr = 'N';         // 'M' marker set, 'N' not
  int16_t compcurr = 0;   // VX57D, VX57: 2 conductivity, 1 in-phase
  float civh[6] = {};     // values by channel slot
  int16_t ncivh[6] = {};  // 1 where the slot holds a value of this reading
};
