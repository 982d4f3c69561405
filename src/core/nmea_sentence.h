// NMEA 0183 sentences as text: the checksum, the comma-separated fields, and
// the fix data of a GGA sentence. Plain functions of the sentence, for the
// simulated receiver and the PC programs; the logger itself reads only the
// few columns it shows (gps/).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The XOR of the characters between "$" and "*" (or the end).
uint8_t nmeaChecksum(std::string_view sentence);
// "$BODY*hh" for a body without "$" and checksum.
std::string nmeaWithChecksum(std::string_view body);
// True when the sentence starts with "$" and ends in "*hh" (hex digits, either
// case) that match its checksum.
bool nmeaChecksumOk(std::string_view sentence);

// Field n of a sentence (0: the address "$GPGGA"); the checksum is not part
// of the last field. Empty when the sentence has fewer fields.
std::string_view nmeaField(std::string_view sentence, int n);
// True when the sentence type (after the two-letter talker) is `type`,
// e.g. "GGA" for "$GPGGA" and "$GNGGA".
bool nmeaIsType(std::string_view sentence, std::string_view type);

// The fix data of a GGA sentence.
struct GgaFix {
  double utcSeconds = -1.0;  // time of the fix, seconds since midnight UTC; -1: none
  double latitude = 0.0;     // decimal degrees, north positive
  double longitude = 0.0;    // decimal degrees, east positive
  bool hasPosition = false;
  int quality = 0;  // 0 no fix, 1 GPS, 2 DGPS, 4 RTK fixed, 5 RTK float, ...
  int satellites = -1;
  double hdop = -1.0;
  double altitude = 0.0;  // metres above mean sea level
  bool hasAltitude = false;
};
// Reads a GGA sentence (checksum not tested here); false when it is not a
// GGA sentence or its position fields are malformed.
bool parseGga(std::string_view sentence, GgaFix& fix);
