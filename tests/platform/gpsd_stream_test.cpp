// Speaking to gpsd: the endpoint's text, the command, and what of gpsd's
// output reaches the GPS port.
#include "platform/host/gpsd_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GpsdEndpoint, TextsAndWhatTheyName) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* device;
  };
  const Case cases[] = {
      {"gpsd", "localhost", 2947, ""},
      {"gpsd:", "localhost", 2947, ""},
      {"gpsd:pi.local", "pi.local", 2947, ""},
      {"gpsd:192.168.1.7:3000", "192.168.1.7", 3000, ""},
      {"gpsd:localhost:2947:/dev/ttyUSB1", "localhost", 2947, "/dev/ttyUSB1"},
      {"gpsd:localhost:/dev/ttyUSB1", "localhost", 2947, "/dev/ttyUSB1"},
      {"gpsd::2948", "localhost", 2948, ""},
      {"gpsd:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "localhost", 2947,
       "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
      {"gpsd:[::1]:2950", "::1", 2950, ""},
      {"gpsd:[fe80::1%eth0]", "fe80::1%eth0", 2947, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pc::GpsdAddress a;
    std::string error;
    ASSERT_TRUE(pc::parseGpsdEndpoint(c.text, &a, &error)) << error;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.device, c.device);
  }
  for (const char* bad :
       {"gpsdx", "gpsd:host:0", "gpsd:host:65536", "gpsd:host:29x7", "gpsd:host:2947:ttyUSB1",
        "gpsd:[::1", "gpsd:[::1]x", "gpsd:a b", "gpsd:/dev/tty\x01"}) {
    SCOPED_TRACE(bad);
    pc::GpsdAddress a;
    std::string error;
    EXPECT_FALSE(pc::parseGpsdEndpoint(bad, &a, &error));
    EXPECT_EQ(error.rfind(std::string(bad) + ": ", 0), 0u) << error;
  }
  pc::GpsdAddress a;
  pc::parseGpsdEndpoint("gpsd:[::1]:2950:/dev/ttyUSB1", &a, nullptr);
  EXPECT_EQ(pc::describeGpsd(a), "gpsd at [::1]:2950 (/dev/ttyUSB1)");
}

TEST(GpsdEndpoint, AsksForRawNmeaOfTheDeviceNamed) {
  EXPECT_EQ(pc::gpsdWatchCommand(true, ""), "?WATCH={\"enable\":true,\"nmea\":true}\n");
  EXPECT_EQ(pc::gpsdWatchCommand(true, "/dev/ttyUSB1"),
            "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/ttyUSB1\"}\n");
  // Whatever the path holds stays inside its JSON string.
  EXPECT_EQ(pc::gpsdWatchCommand(true, "/dev/a\"}\\b"),
            "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/a\\\"}\\\\b\"}\n");
  EXPECT_EQ(pc::gpsdWatchCommand(false, "/dev/ttyUSB1"), "?WATCH={\"enable\":false}\n");
}

TEST(GpsdStream, OnlyWholeSentencesPass) {
  const std::string gga =
      "$GPGGA,202646.000,4404.1305,N,12118.8515,W,2,10,0.98,1127.7,M,-19.6,M,0000,0000*69";
  struct Case {
    std::string line;
    bool whole;
  };
  const Case cases[] = {
      {gga, true},
      {"$GPZDA,202645.000,13,04,2015,,*51", true},
      {"$GPZDA,202645.000,13,04,2015,,*5a", false},  // a wrong checksum
      {"$GPZDA,202645.000,13,04,2015,,*5", false},   // a checksum cut short
      {"$GPZDA,202645.000,13,04,2015,,*51x", false},
      {"$PASHR,POS,0,08", true},  // no checksum: gpsd passes such receivers' sentences on
      {"$PMTK001,604,3*32", true},
      {"{\"class\":\"VERSION\",\"release\":\"3.22\"}", false},
      {"$", false},
      {"$gpgga,1", false},
      {"$GPGGA 1,2", false},
      {"$GPGGA,1,$GPGGA,2", false},  // two sentences run together
      {"$GPGGA,1\x07,2", false},
      {"$GPGGA,1,\xb0,2", false},
      {"$GPGGA," + std::string(189, '1'), true},   // 197 characters: what the reader keeps
      {"$GPGGA," + std::string(191, '1'), false},  // one more would be cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(pc::isWholeNmeaSentence(c.line), c.whole);
  }
}

// gpsd's output as it comes off the socket: its JSON between the sentences,
// lines split wherever the reads fall, noise.
TEST(GpsdStream, SentencesAreCutOutOfGpsdsOutputWhereverTheReadsFall) {
  const std::string stream =
      "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3}\r\n"
      "{\"class\":\"DEVICES\",\"devices\":[{\"path\":\"/dev/ttyUSB1\"}]}\r\n"
      "$GPGGA,1,2*55\r\n"
      "\x01\x02garbage\n"
      "$GPGSA,A,3,,,1.5\n"  // a line feed alone ends it too
      "$GPRMC," +
      std::string(400, '9') +  // far past any sentence: dropped, with what follows on its line
      "$GPGGA,3,4*51\r\n"
      "$GPGGA,5,6*55";  // not ended yet
  const std::string expected = "$GPGGA,1,2*55\r\n$GPGSA,A,3,,,1.5\r\n";
  for (size_t step : {size_t(1), size_t(7), stream.size()}) {
    SCOPED_TRACE(step);
    pc::GpsdSentences sentences;
    std::string out;
    for (size_t at = 0; at < stream.size(); at += step)
      sentences.feed(reinterpret_cast<const uint8_t*>(stream.data()) + at,
                     std::min(step, stream.size() - at), &out);
    EXPECT_EQ(out, expected);
    const std::string rest = "\r\n";
    sentences.feed(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), &out);
    EXPECT_EQ(out, expected + "$GPGGA,5,6*55\r\n");
  }
  pc::GpsdSentences sentences;
  std::string out;
  const std::string half = "$GPGGA,5,";
  sentences.feed(reinterpret_cast<const uint8_t*>(half.data()), half.size(), &out);
  sentences.reset();  // a new connection: the half line is not finished by the next
  const std::string next = "6*55\r\n";
  sentences.feed(reinterpret_cast<const uint8_t*>(next.data()), next.size(), &out);
  EXPECT_EQ(out, "");
}

}  // namespace
