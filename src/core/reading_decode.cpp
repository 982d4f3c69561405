#include "core/reading_decode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/reading_strings.h"

namespace {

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

bool isDigit(char c) {
  return c >= '0' && c <= '9';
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
  double v;
  for (const FieldPlace& f : layoutEntry(m.layout).fields)
    if (f.width > 0 && !plainField(rr, len, f.pos, f.width, &v)) return false;
  return true;
}

bool goodReadingString(const char* rr, int len, const MeterModel& m) {
  if (len < m.stringLength || rr[0] != 'T') return false;
  const auto n = static_cast<size_t>(len);
  const StringLayoutEntry& l = layoutEntry(m.layout);
  for (const FieldPlace& f : l.fields)
    if (f.width > 0 && !sentField(rr, n, f.pos, f.width, l.sign)) return false;
  return true;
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
  const StringLayoutEntry& l = layoutEntry(m.layout);
  int c = 0;
  if (l.status) {
    c = statusBits(rr);
    if (c >= 64) {
      r.mkr = 'M';
      c -= 64;
    } else {
      r.mkr = 'N';
    }
    // In manual mode bit 6 is the trigger, not a marker.
    if (s.manualMode) r.mkr = 'N';
  }
  l.decode(r, m, s.component, c, f1, f2);
  return r;
}

}  // namespace

DecodedReading decodeReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                             int16_t previousCompcurr) {
  const size_t len = boundedLength(rr);
  const FieldPlace* f = layoutEntry(m.layout).fields;
  const double f1 = field(rr, len, f[0].pos, f[0].width);
  const double f2 = f[1].width > 0 ? field(rr, len, f[1].pos, f[1].width) : 0.0;
  return decodeFields(rr, m, s, previousCompcurr, f1, f2);
}

bool decodeValidReading(const char* rr, const MeterModel& m, const DecodeSettings& s,
                        int16_t previousCompcurr, DecodedReading* out) {
  const size_t len = boundedLength(rr);
  const FieldPlace* f = layoutEntry(m.layout).fields;
  double f1 = 0.0, f2 = 0.0;
  if (!plainField(rr, len, f[0].pos, f[0].width, &f1) ||
      (f[1].width > 0 && !plainField(rr, len, f[1].pos, f[1].width, &f2)))
    return false;
  *out = decodeFields(rr, m, s, previousCompcurr, f1, f2);
  return true;
}
