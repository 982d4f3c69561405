// The GPS reader's plain functions: columns of a sentence, what the status
// cells take from real receivers' sentences, and the tick count's midnight.
#include "gps/nmea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/nmea_sentence.h"

namespace {

// Columns count from 1, so column 0 is never found. An empty column still counts as found and
// gives "", while a column past the last returns 0 and must leave the caller's buffer as it was.
TEST(GetGpsColumn, CutsColumnsAsTheReaderNeedsThem) {
  struct Case {
    const char* text;
    int column;
    int found;
    const char* result;  // the buffer after the call ("untouched" when not found)
  } cases[] = {
      {"a,b,c", 3, 1, "c"},
      {"a,b,c", 4, 0, "untouched"},
      {"a,b,c", 1, 1, "a"},
      {"a,,c", 2, 1, ""},
      {"abc", 1, 1, "abc"},
      {"abc", 2, 0, "untouched"},
      {"a,b,", 3, 1, ""},
      {"a,b,c", 0, 0, "untouched"},
      {"$GPGSA,A,1*30", 3, 1, "1*30"},
      {"x,1234567890123456,y", 2, 1, "123456789012"},  // cut to 12 and terminated
  };
  for (const Case& c : cases) {
    char result[13] = "untouched";
    // The size passed includes the terminator: 13 bytes hold 12 characters, so the 16-digit column
    // comes back as "123456789012".
    EXPECT_EQ(sentenceColumn(c.text, c.column, ',', result, sizeof result), c.found)
        << c.text << " column " << c.column;
    EXPECT_STREQ(result, c.result) << c.text << " column " << c.column;
  }
}

// Only a fix column of "1" gives 'A'; anything else, even "0" or an empty column, gives 'D'. The
// fix and the satellite count have separate flags because a sentence cut short can hold the first
// without the second.
TEST(GpsColumns, FixLetterSatellitesAndPdop) {
  struct Case {
    const char* sentence;
    bool hasFix;
    char fix;
    bool hasSats;
    long sats;
  } gga[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true, 'A', true, 8},
      {"$GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,*44", true, 'D', true, 8},
      {"$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,*46", true, 'D', true, 8},
      {"$GPGGA,123519,4807.038,N,01131.000,E,,,0.9,545.4,M,46.9,M,,*76", true, 'D', true, 0},
      {"$GPGGA,123519,4807.038,N", false, 'D', false, 0},
      {"$GPGGA,1,2,3,4,5,1", true, 'A', false, 0},  // the fix column is the last
  };
  for (const Case& c : gga) {
    GpsColumns g = gpsColumns(c.sentence);
    EXPECT_TRUE(g.gga);
    EXPECT_FALSE(g.gsa);
    EXPECT_EQ(g.hasFix, c.hasFix) << c.sentence;
    if (c.hasFix) {
      EXPECT_EQ(g.fix, c.fix) << c.sentence;
    }
    EXPECT_EQ(g.hasSats, c.hasSats) << c.sentence;
    // Checked even when hasSats is false: the count must then be 0, not left unset.
    EXPECT_EQ(g.sats, c.sats) << c.sentence;
  }
  // PDOP follows the fifteenth comma; the empty satellite slots before it count as columns too.
  GpsColumns gsa = gpsColumns("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39");
  EXPECT_TRUE(gsa.gsa);
  EXPECT_TRUE(gsa.hasPdop);
  EXPECT_DOUBLE_EQ(gsa.pdop, 2.5);
  GpsColumns shortGsa = gpsColumns("$GPGSA,A,3,04,05*39");  // fewer than 15 commas
  EXPECT_TRUE(shortGsa.gsa);
  EXPECT_FALSE(shortGsa.hasPdop);
  EXPECT_FALSE(gpsColumns("$GPRMC,123519,A,4807.038,N*00").gga);
}

// A capture that can't be opened fails the check but still returns an empty list, so the caller
// goes on to its next capture.
std::vector<std::string> captureSentences(const std::string& name) {
  std::ifstream in(std::string(NMEA_CAPTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // getline takes off only the line feed; a carriage return left on would become part of the
    // sentence's last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

const char* const kCaptures[] = {"bu353s4.log", "haicom-305N.log", "mt3339.log", "skytraq-dgps.log",
                                 "ublox-zed-f9p-nmea.log"};

// Every GGA and GSA sentence of the real receivers, read by the cells'
// columns, agrees with a full reading of the sentence.
TEST(GpsColumns, ReadRealReceiversAsTheirSentencesSay) {
  for (const char* capture : kCaptures) {
    int gga = 0, gsa = 0;
    for (const std::string& s : captureSentences(capture)) {
      SCOPED_TRACE(std::string(capture) + ": " + s);
      const GpsColumns c = gpsColumns(s.c_str());
      if (nmeaIsType(s, "GGA")) {
        ++gga;
        GgaFix fix;
        ASSERT_TRUE(parseGga(s, fix));
        ASSERT_TRUE(c.gga && c.hasFix && c.hasSats);
        EXPECT_EQ(c.fix, fix.quality == 1 ? 'A' : 'D');
        EXPECT_EQ(c.sats, fix.satellites);
      }
      if (nmeaIsType(s, "GSA")) {
        ++gsa;
        ASSERT_TRUE(c.gsa && c.hasPdop);
        // nmeaField counts the sentence name as field 0, so 15 is the text after the fifteenth
        // comma.
        EXPECT_DOUBLE_EQ(c.pdop, std::stod(std::string(nmeaField(s, 15))));
      }
    }
    // Without these counts, a capture with no such sentences would pass with nothing compared.
    EXPECT_GT(gga, 0) << capture;
    EXPECT_GT(gsa, 0) << capture;
  }
}

TEST(GpsTicks, ElapsedTimeCrossesMidnight) {
  const long day = 1573040;
  EXPECT_EQ(gpsTicksSince(100, 130), 30);
  // From 1573035 it is 5 ticks to the restart at 0, then 4 more: 4 - 1573035 + 1573040 = 9.
  EXPECT_EQ(gpsTicksSince(day - 5, 4), 9);  // the count restarted at midnight
  EXPECT_EQ(gpsTicksSince(7, 7), 0);
}

}  // namespace
