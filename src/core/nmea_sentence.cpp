#include "core/nmea_sentence.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/reading_decode.h"

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The sentence without its checksum ("*hh") and without "$".
std::string_view body(std::string_view s) {
  if (!s.empty() && s[0] == '$') s.remove_prefix(1);
  const size_t star = s.rfind('*');
  return star == std::string_view::npos ? s : s.substr(0, star);
}

double number(std::string_view f, bool* ok) {
  // Most fields are digits with at most one point, few enough for the
  // integer of the digits to be exact: read in one pass, as fieldValue
  // reads them (the digits as an integer over the power of ten of the
  // decimals).
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // Fifteen digits stay below 2^53, so the integer converts to double exactly and the single
  // division rounds only once. The limit also keeps the number of decimals inside kPow10.
  if (!f.empty() && f.size() <= 15) {
    const char* c = f.data();
    const char* const end = c + f.size();
    uint64_t digits = 0;
    while (c < end && *c >= '0' && *c <= '9')
      digits = digits * 10 + static_cast<uint64_t>(*c++ - '0');
    const bool point = c < end && *c == '.';
    int decimals = 0;
    if (point) {
      const char* const first = ++c;
      while (c < end && *c >= '0' && *c <= '9')
        digits = digits * 10 + static_cast<uint64_t>(*c++ - '0');
      decimals = static_cast<int>(c - first);
    }
    // At least one digit: not "." alone.
    if (c == end && f.size() > (point ? 1u : 0u)) {
      *ok = true;
      // "4807.038" arrives here as 4807038 with 3 decimals and gives 4807038 / 1000 = 4807.038.
      double v = static_cast<double>(digits);
      if (decimals > 0) v /= kPow10[decimals];
      return v;
    }
  }
  // Decimal only: an empty field or one that holds anything else is no number.
  bool digit = false;
  // Signed, long and malformed fields come here. A sign passes only as the first character, and an
  // exponent such as "1e3" is refused.
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) {
      *ok = false;
      return 0.0;
    }
  }
  *ok = digit;
  if (!digit) return 0.0;
  char text[32];  // a field of a sentence is short: no allocation
  // A field of 32 characters or more would leave no room in the buffer for the terminating zero.
  if (f.size() >= sizeof text) return fieldValue(std::string(f).c_str());
  std::memcpy(text, f.data(), f.size());
  text[f.size()] = 0;
  return fieldValue(text);
}

// A count or a code read as a number, as an int: beyond an int's range, the
// end of it nearest (a quality of 10^12 is as high a quality as any).
int wholeNumber(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// ddmm.mmmm (latitude, 2 degree digits) or dddmm.mmmm (longitude, 3).
bool degrees(std::string_view value, std::string_view hemisphere, int degreeDigits, char positive,
             char negative, double* out) {
  bool ok = false;
  const double v = number(value, &ok);
  const size_t dot = value.find('.');
  const size_t whole = dot == std::string_view::npos ? value.size() : dot;
  // Counts the characters before the point: the degree digits plus two for the minutes. "4807.038"
  // has the four a latitude needs, but would be refused as a longitude, which needs five.
  if (!ok || whole < static_cast<size_t>(degreeDigits) + 2 || v < 0) return false;
  // The hundreds are the degrees: 4807.038 splits into 48 and 7.038 minutes, giving 48 + 7.038 /
  // 60 = 48.1173.
  const double deg = std::floor(v / 100.0);
  const double minutes = v - deg * 100.0;
  if (minutes >= 60.0) return false;
  double d = deg + minutes / 60.0;
  if (hemisphere.size() != 1) return false;
  if (hemisphere[0] == negative)
    d = -d;
  else if (hemisphere[0] != positive)
    return false;
  *out = d;
  return true;
}

}  // namespace

uint8_t nmeaChecksum(std::string_view sentence) {
  uint8_t x = 0;
  for (char c : body(sentence)) x ^= static_cast<uint8_t>(c);
  return x;
}

// Takes the text without "$" and "*", since every character given is summed.
std::string nmeaWithChecksum(std::string_view b) {
  char tail[8];
  uint8_t x = 0;
  for (char c : b) x ^= static_cast<uint8_t>(c);
  std::snprintf(tail, sizeof tail, "*%02X", x);
  return "$" + std::string(b) + tail;
}

bool nmeaChecksumOk(std::string_view s) {
  if (s.size() < 4 || s[0] != '$') return false;
  const size_t star = s.rfind('*');
  // Exactly two characters must follow the star, so a line ending has to be stripped beforehand.
  if (star == std::string_view::npos || star + 3 != s.size()) return false;
  const int hi = hexValue(s[star + 1]), lo = hexValue(s[star + 2]);
  return hi >= 0 && lo >= 0 && nmeaChecksum(s) == hi * 16 + lo;
}

// Field 0 is the address with its "$". A field that is absent and one that is empty both come back
// as an empty view.
std::string_view nmeaField(std::string_view sentence, int n) {
  std::string_view s = sentence;
  const size_t star = s.rfind('*');
  if (star != std::string_view::npos) s = s.substr(0, star);
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const size_t comma = s.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const size_t end = s.find(',', start);
  return s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool nmeaIsType(std::string_view sentence, std::string_view type) {
  const std::string_view address = nmeaField(sentence, 0);
  // The three extra characters are "$" and a two-letter talker, so "$GPGGA" and "$GNGGA" both
  // match "GGA".
  return address.size() == 3 + type.size() && address[0] == '$' && address.substr(3) == type;
}

bool parseGga(std::string_view s, GgaFix& fix) {
  if (!nmeaIsType(s, "GGA")) return false;
  fix = GgaFix{};
  // The fields the fix needs, split in one pass (as nmeaField gives them).
  constexpr int kFields = 10;
  std::string_view field[kFields];
  {
    std::string_view rest = s;
    const size_t star = rest.rfind('*');
    if (star != std::string_view::npos) rest = rest.substr(0, star);
    for (int n = 0; n < kFields; ++n) {
      const size_t comma = rest.find(',');
      field[n] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  bool ok = false;
  const std::string_view t = field[1];
  const double hhmmss = number(t, &ok);
  if (ok && t.size() >= 6) {
    const double h = std::floor(hhmmss / 10000.0), m = std::floor(hhmmss / 100.0) - h * 100.0;
    const double sec = hhmmss - h * 10000.0 - m * 100.0;
    if (h < 24 && m < 60 && sec < 61) fix.utcSeconds = h * 3600.0 + m * 60.0 + sec;
  }
  const std::string_view lat = field[2], lon = field[4];
  if (!lat.empty() || !lon.empty()) {
    if (!degrees(lat, field[3], 2, 'N', 'S', &fix.latitude) ||
        !degrees(lon, field[5], 3, 'E', 'W', &fix.longitude) || std::fabs(fix.latitude) > 90.0 ||
        std::fabs(fix.longitude) > 180.0)
      return false;
    fix.hasPosition = true;
  }
  fix.quality = wholeNumber(number(field[6], &ok));
  if (!ok) fix.quality = 0;
  const double sats = number(field[7], &ok);
  fix.satellites = ok ? wholeNumber(sats) : -1;
  const double hdop = number(field[8], &ok);
  fix.hdop = ok ? hdop : -1.0;
  fix.altitude = number(field[9], &ok);
  fix.hasAltitude = ok;
  return true;
}
