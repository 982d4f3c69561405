// The reading strings of each layout: how a string decodes, and what the
// simulated meter sends for what it measures.
//
// Every layout but the FLO42's: "T", a status character, one or two numeric
// fields of a sign and four digits ("%+05d"), then CR LF (CR, LF or NUL end a
// string on the wire), ten strings a second at 9600 baud.
//
// The status character: 128 is taken off first (bit 7 carries nothing; the
// meter keeps it set so that the character is never a terminator). Bit 6
// (64) is the marker in Auto and Wheel mode, the trigger held in Manual mode.
// For every layout but the VX46's: bit 5 (32) the dipole, 1 vertical, 0
// horizontal; bit 4 (16) divides the values by 8 (the sensitivity; the VX42
// and VX95 ignore it); bit 3 is ignored; bits 2-0 are the range code. The
// VX46: bit 5 is 1 for horizontal; bits 4-3 the coil separation (11 40 m,
// 10 10 m, 01 or 00 20 m); bits 2-0 the range code. What a range code
// stands for (the range, and what one count of each field is worth) is the
// model's range table (models.cpp).
//
//   Vx42   f1 conductivity, f2 in-phase. With the survey's component not 0
//          the string carries the in-phase alone, in f1, a count worth a
//          quarter of f1's; the SH divides the in-phase by 3.35.
//   Vx57B  f1 in-phase, f2 conductivity, each divided by the sensitivity.
//   Vx57D  f1 the vertical, f2 the horizontal dipole of one component: range
//          codes 4 and up conductivity, below in-phase; divided by the
//          sensitivity.
//   Vx57   f1, conductivity (range codes 4 and up) or in-phase, divided by
//          the sensitivity; the JD reads ten times the range, its counts
//          ten times coarser.
//   Vx46   f1 conductivity, at the separation the status gives.
//   Vx95   f1 quadrature, f2 in-phase, both in mV.
//   Flo42  "T", the thickness in cm (three digits), a character not read,
//          the in-phase (three digits): no status, no sign, range 100.
//
// The meter multiplied in the x87's extended precision and kept the results
// in 32-bit floats. It held the range scales, the sensitivity and the FLO42's
// 100 in 32-bit floats, and the second field's scale of the VX42 and the
// VX95 and both of the VX57D in 64-bit doubles; the stored values depend on
// which is which, so each decoder keeps each constant as the meter did.
#include "core/reading_strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/decoded_reading.h"
#include "core/model.h"

namespace {

using Ext = long double;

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

// Bits of the status character.
constexpr int kBit7 = 128;
constexpr int kBit6 = 64;         // marker or trigger
constexpr int kVertical = 32;     // the dipole (the VX46: horizontal)
constexpr int kDivideBy8 = 16;    // the sensitivity
constexpr int kConductivity = 4;  // VX57, VX57D: the range codes of conductivity
// VX46: the coil separation in bits 4-3.
constexpr int kSeparation40 = 24, kSeparation10 = 16, kSeparation20 = 8;

constexpr float kInphaseOnly = 0.25f;   // VX42: a count of the in-phase alone, of f1's
constexpr double kShInphase = 3.35;     // VX42 SH: the in-phase divided by it
constexpr float kTenfold = 10.0f;       // VX57 JD: the range and the count
constexpr float kCentimetres = 100.0f;  // FLO42: the thickness field's counts to the metre

// The range codes the simulated meter sends on.
constexpr int kVx42Code = 4;   // range 100 on the VX42
constexpr int kVx57BCode = 0;  // range 100, the in-phase on its fine scale
constexpr int kVx46Code = 4;   // range 100
constexpr int kVx95Code = 2;   // range 10

void put(DecodedReading& r, int slot, float value) {
  r.civh[slot] = value;
  r.ncivh[slot] = 1;
}

// Bits 5-3 of every status character but the VX46's: the dipole into r and
// the sensitivity into *s. Returns the range code.
int dipoleAndSensitivity(DecodedReading& r, int c, float* s) {
  if (c >= kVertical) {
    r.dip = 'V';
    c -= kVertical;
  } else {
    r.dip = 'H';
  }
  *s = 1.0f;
  if (c >= kDivideBy8) {
    *s = 8.0f;
    c -= kDivideBy8;
  }
  if (c >= 8) c -= 8;
  return c;
}

// Composing: counts of a value, fields and the status character as the meter writes them.
constexpr int kMaxCounts = 9999;

int counts(double value, double perCount) {
  const long c = std::lround(value / perCount);
  return static_cast<int>(
      std::clamp(c, static_cast<long>(-kMaxCounts), static_cast<long>(kMaxCounts)));
}

std::string field(int c) {
  char b[8];
  std::snprintf(b, sizeof b, "%+05d", c);
  return b;
}

std::string statusText(int bits) {
  return std::string("T") + static_cast<char>(kBit7 | bits);
}

int dipoleBit(char dipole) {
  return dipole == 'V' ? kVertical : 0;
}

void carries(ComposedString& r, int i, double value, double resolution) {
  r.has[i] = true;
  r.value[i] = value;
  r.resolution[i] = resolution;
}

ComposedString composed(const StringRequest& q, int component) {
  ComposedString r;
  r.dipole = q.dipole;
  r.component = component;
  return r;
}

}  // namespace

namespace reading_strings {

void decodeVx42(DecodedReading& r, const MeterModel& m, int component, int status, double f1,
                double f2) {
  float s;
  const RangeCode& range = m.rangeCodes[dipoleAndSensitivity(r, status, &s)];
  r.gain = range.gain;
  const float scale = static_cast<float>(range.first);
  const bool sh = m.inphaseOver335;
  const bool v = r.dip == 'V';
  if (component == 0) {
    r.cht = timesF(f1, scale);
    r.chb = timesD(f2, range.second);
    if (sh) r.chb = overD(r.chb, kShInphase);
    put(r, v ? 0 : 1, r.cht);
    put(r, v ? 2 : 3, r.chb);
  } else {
    r.cht = static_cast<float>(f1);
    r.chb = static_cast<float>(static_cast<Ext>(f1) * static_cast<Ext>(scale) *
                               static_cast<Ext>(kInphaseOnly));
    if (sh) r.chb = overD(r.chb, kShInphase);
    put(r, v ? 2 : 3, r.chb);
  }
}

void decodeVx57B(DecodedReading& r, const MeterModel& m, int, int status, double f1, double f2) {
  float s;
  const RangeCode& range = m.rangeCodes[dipoleAndSensitivity(r, status, &s)];
  r.gain = range.gain;
  const float inphase = overF(static_cast<float>(range.first), s);
  const float conductivity = overF(static_cast<float>(range.second), s);
  r.chb = timesF(f1, inphase);
  r.cht = timesF(f2, conductivity);
  const bool v = r.dip == 'V';
  put(r, v ? 0 : 1, r.cht);
  put(r, v ? 2 : 3, r.chb);
}

void decodeVx57D(DecodedReading& r, const MeterModel& m, int, int status, double f1, double f2) {
  float s;
  const int c = dipoleAndSensitivity(r, status, &s);
  const RangeCode& range = m.rangeCodes[c];
  const bool cond = c >= kConductivity;
  r.compcurr = cond ? 2 : 1;
  r.gain = range.gain;
  r.cht = timesD(overF(f1, s), range.first);
  r.chb = timesD(overF(f2, s), range.second);
  // Both dipoles at once: the first field is the vertical, the second the horizontal.
  put(r, cond ? 0 : 2, r.cht);
  put(r, cond ? 1 : 3, r.chb);
}

void decodeVx57(DecodedReading& r, const MeterModel& m, int, int status, double f1, double) {
  float s;
  const int c = dipoleAndSensitivity(r, status, &s);
  const RangeCode& range = m.rangeCodes[c];
  const bool cond = c >= kConductivity;
  r.compcurr = cond ? 2 : 1;
  float g = overF(static_cast<float>(range.first), s);
  int16_t gain = range.gain;
  if (m.tenfoldRange) {
    g = timesF(g, kTenfold);
    gain = static_cast<int16_t>(gain * kTenfold);
  }
  r.gain = gain;
  const bool v = r.dip == 'V';
  if (cond) {
    r.cht = timesF(f1, g);
    put(r, v ? 0 : 1, r.cht);
  } else {
    r.chb = timesF(f1, g);
    put(r, v ? 2 : 3, r.chb);
  }
}

void decodeVx46(DecodedReading& r, const MeterModel& m, int, int c, double f1, double) {
  int slot = 0;
  if (c >= kVertical) {  // horizontal on the VX46
    r.dip = 'H';
    c -= kVertical;
    slot = 3;
  } else {
    r.dip = 'V';
  }
  if (c >= kSeparation40) {
    r.chb = 40.0f;
    slot += 2;
    c -= kSeparation40;
  } else if (c >= kSeparation10) {
    r.chb = 10.0f;
    c -= kSeparation10;
  } else {
    if (c >= kSeparation20) c -= kSeparation20;
    r.chb = 20.0f;
    slot += 1;
  }
  const RangeCode& range = m.rangeCodes[c];
  r.gain = range.gain;
  r.cht = timesF(f1, static_cast<float>(range.first));
  put(r, slot, r.cht);
}

void decodeVx95(DecodedReading& r, const MeterModel& m, int, int status, double f1, double f2) {
  float s;
  const RangeCode& range = m.rangeCodes[dipoleAndSensitivity(r, status, &s)];
  r.gain = range.gain;
  r.cht = timesF(f1, static_cast<float>(range.first));
  r.chb = timesD(f2, range.second);
  put(r, 0, r.cht);
  put(r, 2, r.chb);
}

void decodeFlo42(DecodedReading& r, const MeterModel&, int, int, double f1, double f2) {
  r.cht = overF(f1, kCentimetres);
  r.chb = static_cast<float>(f2);
  put(r, 0, r.cht);
  put(r, 2, r.chb);
  r.dip = 'V';
  r.gain = 100;
  r.mkr = 'N';
}

ComposedString composeVx42(const MeterModel& m, const StringRequest& q, const MeterSurvey& survey) {
  const RangeCode& range = m.rangeCodes[kVx42Code];
  const double sh = m.inphaseOver335 ? kShInphase : 1.0;
  const std::string status = statusText((q.bit6 ? kBit6 : 0) | dipoleBit(q.dipole) | kVx42Code);
  if (q.component == 'B') {
    ComposedString r = composed(q, 0);
    const double c = survey.conductivity(q.dipole, 0), ip = survey.inphase(q.dipole);
    const double k1 = range.first, k2 = range.second / sh;
    carries(r, 0, c, -k1);
    carries(r, 1, ip, -k2);
    r.text = status + field(counts(c, k1)) + field(counts(ip, k2));
    return r;
  }
  ComposedString r = composed(q, 1);
  const double ip = survey.inphase(q.dipole);
  const double k = range.first * kInphaseOnly / sh;
  carries(r, 1, ip, -k);
  r.text = status + field(counts(ip, k)) + field(0);
  return r;
}

ComposedString composeVx57B(const MeterModel& m, const StringRequest& q,
                            const MeterSurvey& survey) {
  const RangeCode& range = m.rangeCodes[kVx57BCode];
  ComposedString r = composed(q, 0);
  const double c = survey.conductivity(q.dipole, 0), ip = survey.inphase(q.dipole);
  carries(r, 0, c, -range.second);
  carries(r, 1, ip, -range.first);
  r.text = statusText((q.bit6 ? kBit6 : 0) | dipoleBit(q.dipole) | kVx57BCode) +
           field(counts(ip, range.first)) + field(counts(c, range.second));
  return r;
}

// On range 100 (code 0 in-phase, 4 conductivity): the vertical, then the
// horizontal dipole.
ComposedString composeVx57D(const MeterModel& m, const StringRequest& q,
                            const MeterSurvey& survey) {
  const bool cond = q.component == 'C';
  const int code = cond ? kConductivity : 0;
  const RangeCode& range = m.rangeCodes[code];
  ComposedString r = composed(q, cond ? 2 : 1);
  r.dipole = 'B';
  const double v = cond ? survey.conductivity('V', 0) : survey.inphase('V');
  const double h = cond ? survey.conductivity('H', 0) : survey.inphase('H');
  carries(r, 0, v, -range.first);
  carries(r, 1, h, -range.second);
  r.text = statusText((q.bit6 ? kBit6 : 0) | kVertical | code) + field(counts(v, range.first)) +
           field(counts(h, range.second));
  return r;
}

// On range 100 (code 0 in-phase, 4 conductivity).
ComposedString composeVx57(const MeterModel& m, const StringRequest& q, const MeterSurvey& survey) {
  const bool cond = q.component == 'C';
  const int code = cond ? kConductivity : 0;
  ComposedString r = composed(q, cond ? 2 : 1);
  const double k = m.rangeCodes[code].first * (m.tenfoldRange ? kTenfold : 1.0);
  const double v = cond ? survey.conductivity(q.dipole, 0) : survey.inphase(q.dipole);
  carries(r, cond ? 0 : 1, v, -k);
  r.text = statusText((q.bit6 ? kBit6 : 0) | dipoleBit(q.dipole) | code) + field(counts(v, k));
  return r;
}

ComposedString composeVx46(const MeterModel& m, const StringRequest& q, const MeterSurvey& survey) {
  const RangeCode& range = m.rangeCodes[kVx46Code];
  ComposedString r = composed(q, 2);
  const int sep = q.separationM;
  r.separationM = sep;
  const int sepBits = sep == 10 ? kSeparation10 : sep == 40 ? kSeparation40 : kSeparation20;
  const double c = survey.conductivity(q.dipole, sep);
  carries(r, 0, c, -range.first);
  carries(r, 1, sep, 0.0);
  r.text =
      statusText((q.bit6 ? kBit6 : 0) | (q.dipole == 'H' ? kVertical : 0) | sepBits | kVx46Code) +
      field(counts(c, range.first));
  return r;
}

ComposedString composeVx95(const MeterModel& m, const StringRequest& q, const MeterSurvey& survey) {
  const RangeCode& range = m.rangeCodes[kVx95Code];
  ComposedString r = composed(q, 0);
  const double quad = survey.quadratureMv(), ip = survey.inphaseMv();
  carries(r, 0, quad, -range.first);
  carries(r, 1, ip, -range.second);
  r.text = statusText((q.bit6 ? kBit6 : 0) | kVertical | kVx95Code) +
           field(counts(quad, range.first)) + field(counts(ip, range.second));
  return r;
}

ComposedString composeFlo42(const MeterModel&, const StringRequest& q, const MeterSurvey& survey) {
  ComposedString r = composed(q, 0);
  const double t = survey.thickness(), ip = survey.thicknessInphase();
  const long tc = std::clamp(std::lround(t * kCentimetres), 0L, 999L);
  const long ic = std::clamp(std::lround(ip), 0L, 999L);
  carries(r, 0, t, 1.0 / kCentimetres);
  carries(r, 1, ip, 1.0);
  char b[16];
  std::snprintf(b, sizeof b, "T%03ld %03ld", tc, ic);
  r.text = b;
  return r;
}

}  // namespace reading_strings
