/*
 * Reads the name of a coordinate system, finds the UTM zone of a position and gives local x and y
 * from a line and a station. The functions keep no state: results go through pointers, and false
 * means the input was refused.
 */
#include "crs.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Marks the choice as given before the text is checked, so a refused text leaves given set and the
// kind as it was.
bool parseCrs(const std::string& text, CrsChoice* c, std::string* error) {
  std::string t;
  for (char ch : text) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  c->given = true;
  if (t == "wgs84") {
    c->kind = CrsChoice::Kind::Wgs84;
  } else if (t == "utm") {
    c->kind = CrsChoice::Kind::Utm;
  } else if (t == "local") {
    c->kind = CrsChoice::Kind::Local;
  } else if (t.rfind("epsg:", 0) == 0 && t.size() > 5 && t.size() <= 11 &&
             t.find_first_not_of("0123456789", 5) == std::string::npos) {
    c->kind = CrsChoice::Kind::Epsg;
    // The size test lets at most six digits through, so atoi cannot overflow.
    c->epsg = std::atoi(t.c_str() + 5);
  } else {
    *error = "unknown coordinate system '" + text + "' (wgs84, utm, EPSG:N or local)";
    return false;
  }
  return true;
}

int utmEpsg(double lat, double lon) {
  // Longitude 9.5 gives floor(189.5 / 6) + 1 = 32. Longitude 180 would give 61 and is held at 60.
  int zone = static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1;
  if (zone > 60) zone = 60;
  if (zone < 1) zone = 1;
  // At latitude 60, longitude 5 the plain rule gives 31, and this makes it 32.
  if (lat >= 56.0 && lat < 64.0 && lon >= 3.0 && lon < 12.0) zone = 32;
  if (lat >= 72.0 && lat < 84.0 && lon >= 0.0 && lon < 42.0)
    zone = lon < 9.0 ? 31 : lon < 21.0 ? 33 : lon < 33.0 ? 35 : 37;
  return (lat >= 0.0 ? 32600 : 32700) + zone;
}

bool localXY(char direction, double line, double station, double* x, double* y) {
  switch (direction) {
    case 'N':
    case 'S':
      *x = line;
      *y = station;
      return true;
    case 'E':
    case 'W':
      *x = station;
      *y = line;
      return true;
    default:
      return false;
  }
}

bool lineValue(const char* name, size_t size, double* v) {
  // strnlen allows a name that fills its field without a terminating zero.
  std::string s(name, strnlen(name, size));
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  // A plain decimal number, with a sign and an exponent at most: no "inf",
  // "nan" or hexadecimal.
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < s.size() && s[i] == '.') ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  if (i != s.size()) return false;
  *v = std::strtod(s.c_str(), nullptr);
  // "1e999" passes the syntax but overflows to infinity, and is refused here.
  return std::isfinite(*v);
}
