// NMEA sentences as text: checksums, fields and GGA fix data, on sentences
// of real receivers.
#include "core/nmea_sentence.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const char* const kMt3339 =
    "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000*7D";
// Unlike the sentence above, this one has the talker GN, five decimals in its minutes and an empty
// last field before the "*".
const char* const kZedF9p =
    "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56";

TEST(Nmea, ChecksumsOfRealSentences) {
  EXPECT_TRUE(nmeaChecksumOk(kMt3339));
  EXPECT_TRUE(nmeaChecksumOk(kZedF9p));
  std::string lower = kMt3339;
  lower.back() = 'd';
  EXPECT_TRUE(nmeaChecksumOk(lower));  // hex digits in either case
  std::string wrong = kMt3339;
  // Turns the latitude 3747 into 3787. The checksum is an exclusive or of the characters, so '4'
  // to '8' moves it from 7D to 71.
  wrong[20] = '8';
  EXPECT_FALSE(nmeaChecksumOk(wrong));
  EXPECT_FALSE(nmeaChecksumOk("$GPGGA,1,2"));    // no checksum
  EXPECT_FALSE(nmeaChecksumOk("$GPGGA,1,2*7"));  // one digit
  EXPECT_FALSE(nmeaChecksumOk("GPGGA,1*00"));    // no "$"
  // The input has neither "$" nor "*"; both are added, with upper-case hex digits and no line
  // ending.
  EXPECT_EQ(
      nmeaWithChecksum("GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000"),
      kMt3339);
}

TEST(Nmea, FieldsByNumber) {
  EXPECT_EQ(nmeaField(kMt3339, 0), "$GPGGA");
  EXPECT_EQ(nmeaField(kMt3339, 7), "08");
  EXPECT_EQ(nmeaField(kMt3339, 13), "");
  EXPECT_EQ(nmeaField(kMt3339, 14), "0000");  // the checksum is not part of it
  // Past the last field the result is empty too, so it cannot be told from a field that is present
  // but blank.
  EXPECT_EQ(nmeaField(kMt3339, 15), "");
  EXPECT_TRUE(nmeaIsType(kZedF9p, "GGA"));
  EXPECT_FALSE(nmeaIsType("$GPGSA,A,3", "GGA"));
  EXPECT_FALSE(nmeaIsType("$GPGGAX,1", "GGA"));
}

TEST(Nmea, GgaFixData) {
  GgaFix f;
  ASSERT_TRUE(parseGga(kMt3339, f));
  EXPECT_TRUE(f.hasPosition);
  EXPECT_NEAR(f.latitude, -(37 + 47.0873 / 60), 1e-9);
  EXPECT_NEAR(f.longitude, 175 + 18.8938 / 60, 1e-9);
  EXPECT_DOUBLE_EQ(f.utcSeconds, 3 * 3600 + 7 * 60 + 19);
  EXPECT_EQ(f.quality, 1);
  EXPECT_EQ(f.satellites, 8);
  EXPECT_DOUBLE_EQ(f.hdop, 1.1);
  EXPECT_DOUBLE_EQ(f.altitude, 59.9);
  ASSERT_TRUE(parseGga(kZedF9p, f));
  EXPECT_NEAR(f.latitude, -(45 + 52.65403 / 60), 1e-9);
  EXPECT_NEAR(f.longitude, 170 + 30.00668 / 60, 1e-9);
  EXPECT_DOUBLE_EQ(f.hdop, 0.64);
  EXPECT_EQ(f.satellites, 12);

  // No fix yet: empty fields, no position.
  ASSERT_TRUE(parseGga("$GPGGA,235947.000,,,,,0,00,,,M,,M,,*00", f));
  EXPECT_FALSE(f.hasPosition);
  EXPECT_EQ(f.quality, 0);
  EXPECT_FALSE(f.hasAltitude);
  // A quality or a count of satellites beyond any number of them is the
  // largest there is, not whatever a conversion makes of it.
  ASSERT_TRUE(
      parseGga("$GPGGA,1,3747.0873,S,17518.8938,E,9999999999,99999999999,1.1,,M,,M,,*00", f));
  EXPECT_EQ(f.quality, INT_MAX);
  EXPECT_EQ(f.satellites, INT_MAX);
  ASSERT_TRUE(parseGga("$GPGGA,1,3747.0873,S,17518.8938,E,-99999999999,-3,1.1,,M,,M,,*00", f));
  EXPECT_EQ(f.quality, INT_MIN);
  EXPECT_EQ(f.satellites, -3);
  // Malformed positions are refused.
  EXPECT_FALSE(parseGga("$GPGGA,1,37x7.0873,S,17518.8938,E,1,08,1.1,59.9,M,,M,,*00", f));
  EXPECT_FALSE(parseGga("$GPGGA,1,3747.0873,Q,17518.8938,E,1,08,1.1,59.9,M,,M,,*00", f));
  EXPECT_FALSE(parseGga("$GPGGA,1,3799.0,S,17518.8938,E,1,08,1.1,59.9,M,,M,,*00", f));
  EXPECT_FALSE(parseGga("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", f));
}

}  // namespace
