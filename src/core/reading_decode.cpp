#include "core/reading_decode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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
  return strnlen(rr, kLongestField);
}

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool isDigit(char c);

// A field as the meter writes it (blanks, an optional sign, digits with at
// most one point, blanks; the string's end counts as blanks), read in
// place: true with its value in *v, the double fieldValue gives it (the
// digits as an integer over the power of ten of the decimals). False for
// any other field: it is no number field, and *v is left alone.
bool plainField(const char* rr, size_t len, size_t pos, size_t width, double* v) {
  const size_t end = pos < len ? std::min(len, pos + width) : pos;
  size_t i = pos;
  while (i < end && rr[i] == ' ') ++i;
  bool negative = false;
  if (i < end && (rr[i] == '+' || rr[i] == '-')) negative = rr[i++] == '-';
  const size_t first = i;
  uint32_t digits = 0;
  while (i < end && isDigit(rr[i])) digits = digits * 10 + static_cast<uint32_t>(rr[i++] - '0');
  size_t count = i - first, decimals = 0;
  if (i < end && rr[i] == '.') {
    const size_t fraction = ++i;
    while (i < end && isDigit(rr[i])) digits = digits * 10 + static_cast<uint32_t>(rr[i++] - '0');
    decimals = i - fraction;
    count += decimals;
  }
  while (i < end && rr[i] == ' ') ++i;
  if (count == 0 || i != end) return false;
  double d = static_cast<double>(digits);
  if (decimals > 0) d /= kPow10[decimals];
  *v = negative ? -d : d;
  return true;
}

// The field's characters, up to the string's end, as fieldValue reads them.
double field(const char* rr, size_t len, size_t pos, size_t width) {
  double v;
  if (plainField(rr, len, pos, width, &v)) return v;
  char buf[8] = {};
  for (size_t i = 0; i < width && pos + i < len; ++i) buf[i] = rr[pos + i];
  return fieldValue(buf);
}

// The numeric fields of each layout's strings.
struct FieldPlaces {
  size_t pos1, width1;
  bool second;  // the layout has a second field
  size_t pos2, width2;
  bool sign;  // the meter writes a sign before the digits
};
FieldPlaces fieldPlaces(StringLayout l) {
  if (l == StringLayout::Flo42) return {1, 3, true, 5, 3, false};
  if (l == StringLayout::Vx57 || l == StringLayout::Vx46) return {2, 5, false, 0, 0, true};
  return {2, 5, true, 7, 5, true};
}

// A field as the meter sends it: a sign and digits that fill it, or digits
// alone where the layout has no sign.
bool sentField(const char* rr, size_t len, size_t pos, size_t width, bool sign) {
  if (pos + width > len) return false;
  size_t i = pos;
  if (sign) {
    if (rr[i] != '+' && rr[i] != '-') return false;
    ++i;
  }
  for (; i < pos + width; ++i)
    if (!isDigit(rr[i])) return false;
  return true;
}

void put(DecodedReading& r, int slot, float value) {
  r.civh[slot] = value;
  r.ncivh[slot] = 1;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void decodeVX42(DecodedReading& r, const MeterModel& m, int component, int c, double f1,
                double f2) {
  float scale;
  if (c == 0 || c == 6) {
    r.gain = 1000;
    scale = -0.25f;
  } else if (c == 4) {
    r.gain = 100;
    scale = -0.025f;
  } else {
    r.gain = 10;
    scale = -0.0025f;
  }
  const bool sh = m.inphaseOver335;
  const bool v = r.dip == 'V';
  if (component == 0) {
    r.cht = timesF(f1, scale);
    r.chb = timesD(f2, -0.0025);
    if (sh) r.chb = overD(r.chb, 3.35);
    put(r, v ? 0 : 1, r.cht);
    put(r, v ? 2 : 3, r.chb);
  } else {
    // In-phase only: the first field carries it, on the range's scale.
    r.cht = static_cast<float>(f1);
    r.chb = static_cast<float>(static_cast<Ext>(f1) * static_cast<Ext>(scale) *
                               static_cast<Ext>(0.25f));
    if (sh) r.chb = overD(r.chb, 3.35);
    put(r, v ? 2 : 3, r.chb);
  }
}

void decodeVX57B(DecodedReading& r, int c, float s, double f1, double f2) {
  if (c >= 4) c -= 4;
  float g, gi;
  if (c & 1) {
    r.gain = 1000;
    g = -1.0f;
  } else {
    r.gain = 100;
    g = -0.1f;
  }
  gi = (c & 2) ? -0.0288f : -0.00288f;
  g = overF(g, s);
  gi = overF(gi, s);
  r.chb = timesF(f1, gi);
  r.cht = timesF(f2, g);
  const bool v = r.dip == 'V';
  put(r, v ? 0 : 1, r.cht);
  put(r, v ? 2 : 3, r.chb);
}

void decodeVX57D(DecodedReading& r, int c, float s, double f1, double f2) {
  const bool cond = c >= 4;
  if (cond) c -= 4;
  r.compcurr = cond ? 2 : 1;
  r.gain = c == 3 ? 1000 : 100;
  r.cht = overF(f1, s);
  r.chb = overF(f2, s);
  // Both dipoles at once: the first field is the vertical, the second the horizontal.
  if (cond) {
    const double k = c == 3 ? -1.0 : -0.1;
    r.cht = timesD(r.cht, k);
    r.chb = timesD(r.chb, k);
    put(r, 0, r.cht);
    put(r, 1, r.chb);
  } else {
    const double k = c == 3 ? -0.0288 : -0.00288;
    r.cht = timesD(r.cht, k);
    r.chb = timesD(r.chb, k);
    put(r, 2, r.cht);
    put(r, 3, r.chb);
  }
}

void decodeVX57(DecodedReading& r, const MeterModel& m, int c, float s, double f1) {
  const bool cond = c >= 4;
  if (cond) c -= 4;
  r.compcurr = cond ? 2 : 1;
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
  if (m.tenfoldRange) {
    g = timesF(g, 10.0f);
    range = static_cast<int16_t>(range * 10);
  }
  r.gain = range;
  const bool v = r.dip == 'V';
  if (cond) {
    r.cht = timesF(f1, g);
    put(r, v ? 0 : 1, r.cht);
  } else {
    r.chb = timesF(f1, g);
    put(r, v ? 2 : 3, r.chb);
  }
}

void decodeVX46(DecodedReading& r, int c, int slot, double f1) {
  struct Range {
    int16_t gain;
    float scale;
  };
  static const Range ranges[8] = {{3, -0.00075f}, {1000, -0.25f}, {10, -0.0025f}, {30, -0.0075f},
                                  {100, -0.025f}, {300, -0.075f}, {1000, -0.25f}, {1000, -0.25f}};
  r.gain = ranges[c].gain;
  r.cht = timesF(f1, ranges[c].scale);
  put(r, slot, r.cht);
}

void decodeVX95(DecodedReading& r, int c, double f1, double f2) {
  float scale;
  if (c == 0 || c == 6) {
    r.gain = 1000;
    scale = -25.0f;
  } else if (c == 4) {
    r.gain = 100;
    scale = -2.5f;
  } else {
    r.gain = 10;
    scale = -0.25f;
  }
  r.cht = timesF(f1, scale);
  r.chb = timesD(f2, -0.25);
  put(r, 0, r.cht);
  put(r, 2, r.chb);
}

}  // namespace

double fieldValue(const char* s) {
  return fieldValue(s, nullptr);
}

double fieldValue(const char* s, const char** end) {
  if (end) *end = s;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!isDigit(*s) && *s != '.') return 0.0;
  {
    // Up to 15 digits with an optional point, as the fields of reading
    // strings and NMEA sentences are: the digits as an integer, divided by
    // the power of ten of the decimals, is the nearest double (both exact
    // doubles, one rounding), as the general parser gives it.
    const char* p = s;
    uint64_t digits = 0;
    int count = 0, decimals = -1;  // -1: no point
    for (; count < 16; ++p) {
      if (isDigit(*p)) {
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        ++count;
        if (decimals >= 0) ++decimals;
      } else if (*p == '.' && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
    }
    if (count > 0 && count <= 15 && !isDigit(*p) && *p != '.' && *p != 'e' && *p != 'E') {
      if (end) *end = p;
      double v = static_cast<double>(digits);
      if (decimals > 0) v /= kPow10[decimals];
      return negative ? -v : v;
    }
  }
  const char* last = s + std::strlen(s);
  double v = 0.0;
  auto [ptr, ec] = std::from_chars(s, last, v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0.0;
  if (ec == std::errc::result_out_of_range) {
    // atof gives HUGE_VAL on overflow and (about) zero on underflow.
    const char* e = s;
    while (e < ptr && *e != 'e' && *e != 'E') ++e;
    v = (e + 1 < ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
  }
  if (end) *end = ptr;
  return negative ? -v : v;
}

int statusBits(const char* rr) {
  if (!rr[0]) return 0;
  int c = static_cast<unsigned char>(rr[1]);
  return c >= 128 ? c - 128 : c;
}

bool readingFieldsValid(const char* rr, const MeterModel& m) {
  const size_t len = boundedLength(rr);
  const FieldPlaces f = fieldPlaces(m.layout);
  double v;
  return plainField(rr, len, f.pos1, f.width1, &v) &&
         (!f.second || plainField(rr, len, f.pos2, f.width2, &v));
}

bool goodReadingString(const char* rr, int len, const MeterModel& m) {
  if (len < m.stringLength || rr[0] != 'T') return false;
  const auto n = static_cast<size_t>(len);
  const FieldPlaces f = fieldPlaces(m.layout);
  return sentField(rr, n, f.pos1, f.width1, f.sign) &&
         (!f.second || sentField(rr, n, f.pos2, f.width2, f.sign));
}

int16_t triggerState(const char* rr, int16_t manual, int16_t instrumentModeSav) {
  if (instrumentModeSav == 1 || rr[0] != 'T') return manual;
  const bool manualMode = instrumentModeSav == 2;
  if (statusBits(rr) < 64) return manualMode ? 0 : 1;
  if (manualMode) return manual == 0 ? 1 : -1;
  return 1;
}

namespace {

// The reading of a string whose fields read f1 and f2 (0 where the layout
// has no second field).
DecodedReading decodeFields(const char* rr, const MeterModel& m, const DecodeSettings& s,
                            int16_t previousCompcurr, double f1, double f2) {
  DecodedReading r;
  r.compcurr = previousCompcurr;

  if (m.layout == StringLayout::Flo42) {
    // Thickness in centimetres, then the in-phase, both as bare digits.
    r.cht = overF(f1, 100.0f);
    r.chb = static_cast<float>(f2);
    put(r, 0, r.cht);
    put(r, 2, r.chb);
    r.dip = 'V';
    r.gain = 100;
    r.mkr = 'N';
    return r;
  }

  int c = statusBits(rr);
  if (c >= 64) {
    r.mkr = 'M';
    c -= 64;
  } else {
    r.mkr = 'N';
  }
  // In manual mode bit 6 is the trigger, not a marker.
  if (s.manualMode) r.mkr = 'N';

  float sens = 1.0f;
  int slot = 0;
  if (m.layout != StringLayout::Vx46) {
    if (c >= 32) {
      r.dip = 'V';
      c -= 32;
    } else {
      r.dip = 'H';
    }
    if (c >= 16) {
      sens = 8.0f;
      c -= 16;
    }
    if (c >= 8) c -= 8;
  } else {
    if (c >= 32) {
      r.dip = 'H';
      c -= 32;
      slot = 3;
    } else {
      r.dip = 'V';
    }
    if (c >= 24) {
      r.chb = 40.0f;
      slot += 2;
      c -= 24;
    } else if (c >= 16) {
      r.chb = 10.0f;
      c -= 16;
    } else {
      if (c >= 8) c -= 8;
      r.chb = 20.0f;
      slot += 1;
    }
  }

  switch (m.layout) {
    case StringLayout::Vx42:
      decodeVX42(r, m, s.component, c, f1, f2);
      break;
    case StringLayout::Vx57B:
      decodeVX57B(r, c, sens, f1, f2);
      break;
    case StringLayout::Vx57D:
      decodeVX57D(r, c, sens, f1, f2);
      break;
    case StringLayout::Vx57:
      decodeVX57(r, m, c, sens, f1);
      break;
    case StringLayout::Vx46:
      decodeVX46(r, c, slot, f1);
      break;
    case StringLayout::Vx95:
      decodeVX95(r, c, f1, f2);
      break;
    case StringLayout::Flo42:
      break;
  }
  return r;
}

}  // namespace

DecodedReading decodeReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                             int16_t previousCompcurr) {
  const size_t len = boundedLength(rr);
  const FieldPlaces f = fieldPlaces(m.layout);
  const double f1 = field(rr, len, f.pos1, f.width1);
  const double f2 = f.second ? field(rr, len, f.pos2, f.width2) : 0.0;
  return decodeFields(rr, m, s, previousCompcurr, f1, f2);
}

bool decodeValidReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                        int16_t previousCompcurr, DecodedReading* out) {
  const size_t len = boundedLength(rr);
  const FieldPlaces f = fieldPlaces(m.layout);
  double f1 = 0.0, f2 = 0.0;
  if (!plainField(rr, len, f.pos1, f.width1, &f1) ||
      (f.second && !plainField(rr, len, f.pos2, f.width2, &f2)))
    return false;
  *out = decodeFields(rr, m, s, previousCompcurr, f1, f2);
  return true;
}
