#include "acquisition/meter_decode.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "app/build.h"
#include "app/state.h"

namespace {

using Ext = long double;

// The field computer multiplied in the x87's extended precision and kept
// the results in 32-bit floats; the stored values depend on which constants
// were floats and which were doubles, so both kinds are spelled out.
float timesF(double v, float k) {
  return static_cast<float>(static_cast<Ext>(v) * static_cast<Ext>(k));
}
float timesD(double v, double k) {
  return static_cast<float>(static_cast<Ext>(v) * static_cast<Ext>(k));
}
float overF(double v, float k) {
  return static_cast<float>(static_cast<Ext>(v) / static_cast<Ext>(k));
}
float overD(double v, double k) {
  return static_cast<float>(static_cast<Ext>(v) / static_cast<Ext>(k));
}

// Strings come from the wire or from data files that may be damaged; we
// never look further than a reading string can reach, nor past its end.
constexpr size_t kLongestField = 12;
size_t boundedLength(const char* rr) {
  size_t n = 0;
  while (n < kLongestField && rr[n]) ++n;
  return n;
}

double field(const char* rr, size_t len, size_t pos, size_t width) {
  char buf[8] = {};
  for (size_t i = 0; i < width && pos + i < len; ++i) buf[i] = rr[pos + i];
  return fieldValue(buf);
}

void put(int slot, float value) {
  rdg.civh[slot] = value;
  rdg.ncivh[slot] = 1;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void decodeVX42(int c, char dip, double f1, double f2, float* cht, float* chb, int16_t* gain) {
  float scale;
  if (c == 0 || c == 6) {
    *gain = 1000;
    scale = -0.25f;
  } else if (c == 4) {
    *gain = 100;
    scale = -0.025f;
  } else {
    *gain = 10;
    scale = -0.0025f;
  }
  const bool v = dip == 'V';
  if (survey.component == 0) {
    *cht = timesF(f1, scale);
    *chb = timesD(f2, -0.0025);
    if (type42 == 1) *chb = overD(*chb, 3.35);
    put(v ? 0 : 1, *cht);
    put(v ? 2 : 3, *chb);
  } else {
    // In-phase only: the first field carries it, on the range's scale.
    *cht = static_cast<float>(f1);
    *chb = static_cast<float>(static_cast<Ext>(f1) * static_cast<Ext>(scale) *
                              static_cast<Ext>(0.25f));
    if (type42 == 1) *chb = overD(*chb, 3.35);
    put(v ? 2 : 3, *chb);
  }
}

void decodeVX57B(int c, float s, char dip, double f1, double f2, float* cht, float* chb,
                 int16_t* gain) {
  if (c >= 4) c -= 4;
  float g, gi;
  if (c & 1) {
    *gain = 1000;
    g = -1.0f;
  } else {
    *gain = 100;
    g = -0.1f;
  }
  gi = (c & 2) ? -0.0288f : -0.00288f;
  g = overF(g, s);
  gi = overF(gi, s);
  *chb = timesF(f1, gi);
  *cht = timesF(f2, g);
  const bool v = dip == 'V';
  put(v ? 0 : 1, *cht);
  put(v ? 2 : 3, *chb);
}

void decodeVX57D(int c, float s, double f1, double f2, float* cht, float* chb, int16_t* gain,
                 int16_t* compcurr) {
  const bool cond = c >= 4;
  if (cond) c -= 4;
  *compcurr = cond ? 2 : 1;
  *gain = c == 3 ? 1000 : 100;
  *cht = overF(f1, s);
  *chb = overF(f2, s);
  // Both dipoles at once: the first field is the vertical, the second the horizontal.
  if (cond) {
    const double k = c == 3 ? -1.0 : -0.1;
    *cht = timesD(*cht, k);
    *chb = timesD(*chb, k);
    put(0, *cht);
    put(1, *chb);
  } else {
    const double k = c == 3 ? -0.0288 : -0.00288;
    *cht = timesD(*cht, k);
    *chb = timesD(*chb, k);
    put(2, *cht);
    put(3, *chb);
  }
}

void decodeVX57(int c, float s, char dip, double f1, float* cht, float* chb, int16_t* gain,
                int16_t* compcurr) {
  const bool cond = c >= 4;
  if (cond) c -= 4;
  *compcurr = cond ? 2 : 1;
  float g;
  int16_t range;
  if (c == 3) {
    range = 1000;
    g = cond ? -1.0f : -0.0288f;
  } else {
    range = 100;
    g = cond ? -0.1f : -0.00288f;
  }
  g = overF(g, s);
  if (jd == 1) {
    g = timesF(g, 10.0f);
    range = static_cast<int16_t>(range * 10);
  }
  *gain = range;
  const bool v = dip == 'V';
  if (cond) {
    *cht = timesF(f1, g);
    put(v ? 0 : 1, *cht);
  } else {
    *chb = timesF(f1, g);
    put(v ? 2 : 3, *chb);
  }
}

void decodeVX46(int c, int slot, double f1, float* cht, int16_t* gain) {
  struct Range {
    int16_t gain;
    float scale;
  };
  static const Range ranges[8] = {{3, -0.00075f}, {1000, -0.25f}, {10, -0.0025f}, {30, -0.0075f},
                                  {100, -0.025f}, {300, -0.075f}, {1000, -0.25f}, {1000, -0.25f}};
  *gain = ranges[c].gain;
  *cht = timesF(f1, ranges[c].scale);
  put(slot, *cht);
}

void decodeVX95(int c, double f1, double f2, float* cht, float* chb, int16_t* gain) {
  float scale;
  if (c == 0 || c == 6) {
    *gain = 1000;
    scale = -25.0f;
  } else if (c == 4) {
    *gain = 100;
    scale = -2.5f;
  } else {
    *gain = 10;
    scale = -0.25f;
  }
  *cht = timesF(f1, scale);
  *chb = timesD(f2, -0.25);
  put(0, *cht);
  put(2, *chb);
}

}  // namespace

double fieldValue(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!isDigit(*s) && *s != '.') return 0.0;
  const char* end = s + std::strlen(s);
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(s, end, v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0.0;
  if (ec == std::errc::result_out_of_range) {
    // atof gives HUGE_VAL on overflow and (about) zero on underflow.
    const char* e = s;
    while (e < ptr && *e != 'e' && *e != 'E') ++e;
    v = (e + 1 < ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
  }
  return negative ? -v : v;
}

int statusBits(const char* rr) {
  if (!rr[0]) return 0;
  int c = static_cast<unsigned char>(rr[1]);
  return c >= 128 ? c - 128 : c;
}

int dlugstring() {
  switch (mk2) {
    case 3:
    case 4:
      return 7;
    case 6:
      return 8;
    default:
      return 12;
  }
}

bool goodReadingString(const char* rr, int len) {
  return len >= dlugstring() && rr[0] == 'T';
}

int16_t triggerState(const char* rr, int16_t manual, int16_t instrumentModeSav) {
  if (instrumentModeSav == 1 || rr[0] != 'T') return manual;
  const bool manualMode = instrumentModeSav == 2;
  if (statusBits(rr) < 64) return manualMode ? 0 : 1;
  if (manualMode) return manual == 0 ? 1 : -1;
  return 1;
}

void conv42old(const char* rr, float* cht, float* chb, char* dip, int16_t* gain, char* mkr,
               int16_t* compcurr) {
  *cht = 0.0f;
  *chb = 0.0f;
  for (int i = 0; i < 6; ++i) {
    rdg.ncivh[i] = 0;
    rdg.civh[i] = 0.0f;
  }
  const size_t len = boundedLength(rr);

  if (mk2 == 6) {
    // Thickness in centimetres, then the in-phase, both as bare digits.
    *cht = overF(field(rr, len, 1, 3), 100.0f);
    *chb = static_cast<float>(field(rr, len, 5, 3));
    put(0, *cht);
    put(2, *chb);
    *dip = 'V';
    *gain = 100;
    *mkr = 'N';
    return;
  }

  int c = statusBits(rr);
  if (c >= 64) {
    *mkr = 'M';
    c -= 64;
  } else {
    *mkr = 'N';
  }
  // In manual mode bit 6 is the trigger, not a marker.
  if (survey.instrumentModeSav == 2) *mkr = 'N';

  float s = 1.0f;
  int slot = 0;
  if (mk2 != 4) {
    if (c >= 32) {
      *dip = 'V';
      c -= 32;
    } else {
      *dip = 'H';
    }
    if (c >= 16) {
      s = 8.0f;
      c -= 16;
    }
    if (c >= 8) c -= 8;
  } else {
    if (c >= 32) {
      *dip = 'H';
      c -= 32;
      slot = 3;
    } else {
      *dip = 'V';
    }
    if (c >= 24) {
      *chb = 40.0f;
      slot += 2;
      c -= 24;
    } else if (c >= 16) {
      *chb = 10.0f;
      c -= 16;
    } else {
      if (c >= 8) c -= 8;
      *chb = 20.0f;
      slot += 1;
    }
  }

  const double f1 = field(rr, len, 2, 5);
  const double f2 = field(rr, len, 7, 5);
  switch (mk2) {
    case 0:
      decodeVX42(c, *dip, f1, f2, cht, chb, gain);
      break;
    case 1:
      decodeVX57B(c, s, *dip, f1, f2, cht, chb, gain);
      break;
    case 2:
      decodeVX57D(c, s, f1, f2, cht, chb, gain, compcurr);
      break;
    case 3:
      decodeVX57(c, s, *dip, f1, cht, chb, gain, compcurr);
      break;
    case 4:
      decodeVX46(c, slot, f1, cht, gain);
      break;
    case 5:
      decodeVX95(c, f1, f2, cht, chb, gain);
      break;
    default:
      break;
  }
}
