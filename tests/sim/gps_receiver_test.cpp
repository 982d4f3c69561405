// The simulated GPS receivers: what they put on the line, when, and that a
// port at another speed hears noise.
#include "sim/gps_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/nmea_sentence.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "records/station_count.h"
#include "sim/gps_walk.h"
#include "sim/meter.h"
#include "sim/nmea_capture.h"
#include "sim_machine.h"

namespace {

using sim::GpsReceiver;

// Changes nothing but the speed; the remaining settings keep their defaults.
pc::LineSettings at(int baud) {
  pc::LineSettings l;
  l.baud = baud;
  return l;
}

// Everything on the line from the port's opening to toMs, read every stepMs.
std::string listen(SimMachine& m, GpsReceiver& rx, int64_t toMs, int64_t stepMs = 10) {
  std::string out;
  uint8_t buf[4096];
  // Starts from the machine's present time, so a second call carries on where the first stopped.
  // The clock moves before the read, which therefore collects what arrived during the step.
  while (m.now() < toMs) {
    m.backend().setNow(m.now() + stepMs);
    size_t n = rx.read(buf, sizeof buf, m.now());
    out.append(reinterpret_cast<char*>(buf), n);
  }
  return out;
}

std::unique_ptr<GpsReceiver> receiver(const std::string& text) {
  std::string error;
  auto ep = sim::makeGpsReceiver(text, &error);
  EXPECT_TRUE(ep) << text << ": " << error;
  // Ownership passes from the base pointer to the derived one. The cast is unchecked, so the text
  // must name a GPS receiver; refused text fails the expectation and yields null.
  return std::unique_ptr<GpsReceiver>(static_cast<GpsReceiver*>(ep.release()));
}

TEST(SimulatedGps, WalksTheLineWithGgaGsaAndRmcOnceASecond) {
  SimMachine m;
  survey.lineDir = 2;  // north
  auto rx = receiver("sim:gps");
  rx->open(at(9600));
  const std::string line = listen(m, *rx, 5000);
  ASSERT_EQ(rx->sent().size(), 15u);  // epochs at 0 .. 4 s
  // A negative value means no earlier fix, so the first epoch has nothing to be compared with.
  double lastLat = -1.0;
  for (size_t k = 0; k < rx->sent().size(); ++k) {
    const sim::SentSentence& s = rx->sent()[k];
    EXPECT_TRUE(nmeaChecksumOk(s.text)) << s.text;
    EXPECT_TRUE(nmeaIsType(s.text, k % 3 == 0 ? "GGA" : k % 3 == 1 ? "GSA" : "RMC")) << s.text;
    // Integer division groups the sentences by epoch: k = 7 gives 2, so that sentence must start
    // between 2000 and 2999 ms.
    EXPECT_EQ(s.startMs / 1000, static_cast<int64_t>(k / 3)) << s.text;
    if (k % 3 == 0) {
      GgaFix fix;
      ASSERT_TRUE(parseGga(s.text, fix));
      EXPECT_EQ(fix.quality, 1);
      if (lastLat >= 0) {
        // A degree of latitude is about 111320 m, so consecutive epochs should differ by roughly
        // 0.000009 degrees.
        EXPECT_NEAR((fix.latitude - lastLat) * 111320.0, 1.0, 0.01);  // 1 m/s
      }
      lastLat = fix.latitude;
    }
    EXPECT_NE(line.find(s.text + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(nmeaField(rx->sent()[1].text, 15), "1.6");  // the PDOP column the cells read
}

// At 1200 baud an epoch's three sentences take longer than a second: the
// receiver drops the epochs its line cannot carry, so that what it sends
// stays no older than an epoch and a burst, however long it runs.
TEST(SimulatedGps, OnASlowLineEpochsAreDroppedNotDelayed) {
  SimMachine m;
  auto rx = receiver("sim:gps");
  rx->open(at(1200));
  listen(m, *rx, 60000);
  int64_t lastEpoch = -1, dropped = 0;
  for (const sim::SentSentence& s : rx->sent()) {
    if (!nmeaIsType(s.text, "GGA")) continue;
    EXPECT_LT(s.startMs - s.epoch * 1000, 1000) << s.text;  // its own second
    EXPECT_GT(s.epoch, lastEpoch);
    dropped += s.epoch - lastEpoch - 1;
    lastEpoch = s.epoch;
  }
  EXPECT_GT(lastEpoch, 55);
  EXPECT_GT(dropped, 20);
}

TEST(SimulatedGps, TheFixControlLosesAndFindsTheFix) {
  SimMachine m;
  auto rx = receiver("sim:gps:nofix");
  rx->open(at(4800));
  listen(m, *rx, 1500);
  GgaFix fix;
  ASSERT_TRUE(parseGga(rx->sent()[0].text, fix));
  EXPECT_EQ(fix.quality, 0);
  EXPECT_FALSE(fix.hasPosition);
  ASSERT_TRUE(pc::runControl("gpsfix"));
  listen(m, *rx, 3500);
  // The epochs at 0 and 1 s filled indexes 0 to 5 before the control ran, so index 6 is the GGA of
  // the 2 s epoch.
  ASSERT_TRUE(parseGga(rx->sent()[6].text, fix));  // the next epoch has it
  EXPECT_EQ(fix.quality, 1);
}

TEST(SimulatedGps, AtAnotherSpeedThePortHearsNoSentence) {
  SimMachine m;
  auto rx = receiver("sim:gps:baud=4800");
  rx->open(at(9600));
  const std::string line = listen(m, *rx, 3000);
  // Requiring bytes on the line keeps plain silence from passing as noise.
  EXPECT_GT(line.size(), 100u);
  EXPECT_EQ(line.find("GPGGA"), std::string::npos);
  EXPECT_TRUE(rx->sent().empty());
}

TEST(ReplayedGps, PlaysACaptureAtItsOwnPaceSkippingComments) {
  SimMachine m;
  sim::NmeaCapture c;
  std::string error;
  ASSERT_TRUE(
      c.parse("# a comment\n$GPGGA,000001.00,,,,,0,00,,,,,,,*4E\n$GPGSV,1,1,00*79\r\n"
              "# another\n$GPGGA,000003.50,,,,,0,00,,,,,,,*49\n",
              &error))
      << error;
  // The GSV sentence carries no time and joins the GGA before it. Epoch starts count from the
  // first one: 3.50 s less 1.00 s is 2500 ms.
  ASSERT_EQ(c.epochs().size(), 2u);
  EXPECT_EQ(c.epochs()[0].sentences.size(), 2u);
  EXPECT_EQ(c.epochs()[1].startMs, 2500);  // as far apart as their times
  // The receiver gets its own copy, leaving c available for the cycle length compared below.
  auto rx = std::make_unique<GpsReceiver>(std::make_unique<sim::NmeaCapture>(c), "sim:gps:x");
  rx->open(at(9600));
  const std::string line = listen(m, *rx, 6000);
  // The capture ends this sentence with a bare line feed, but it goes out with CR LF: 35
  // characters, two for the line end, then the start of the GSV.
  EXPECT_EQ(line.substr(0, 39), "$GPGGA,000001.00,,,,,0,00,,,,,,,*4E\r\n$G");
  EXPECT_EQ(line.find('#'), std::string::npos);
  ASSERT_GE(rx->sent().size(), 4u);
  // Dividing by 10 allows a start up to 9 ms late, so 2500 to 2509 ms passes.
  EXPECT_EQ(rx->sent()[2].startMs / 10, 250);
  EXPECT_EQ(rx->sent()[3].startMs / 10, c.cycleMs() / 10);  // then the capture starts again
}

TEST(ReplayedGps, RefusesWhatItCannotPlay) {
  std::string error;
  EXPECT_FALSE(sim::makeGpsReceiver("sim:gps:/no/such/capture.log", &error));
  EXPECT_NE(error.find("/no/such/capture.log"), std::string::npos);
  EXPECT_FALSE(sim::makeGpsReceiver("sim:gps:baud=x", &error));
  sim::NmeaCapture c;
  // A capture without a single sentence is refused, since there would be nothing to replay.
  EXPECT_FALSE(c.parse("# only comments\n", &error));
}

// The options --help names are those read, and what is not one is the
// capture's name, colons and all.
TEST(SimulatedGps, EndpointOptionsAsHelpNamesThem) {
  const pc::EndpointKindHelp help = sim::gpsHelp();
  ASSERT_EQ(help.options.size(), 2u);
  EXPECT_EQ(help.options[0].syntax, "baud=N");
  EXPECT_EQ(help.options[1].syntax, "nofix");
  sim::GpsOptions o;
  std::string error;
  ASSERT_TRUE(sim::parseGpsOptions("sim:gps:baud=4800:nofix:caps/a:b.log", &o, &error)) << error;
  EXPECT_EQ(o.baud, 4800);
  EXPECT_FALSE(o.fix);
  EXPECT_EQ(o.capture, "caps/a:b.log");
  // The kind's name must be followed by a colon or the end of the text.
  EXPECT_FALSE(sim::parseGpsOptions("sim:gpsx", &o, &error));
}

// The receiver and the meter carried by one operator: the receiver says
// where the meter is, and the meter's pipe lies at one place on the ground,
// 60 m along the survey's axis, whichever line crosses it.
TEST(SimulatedGps, SaysWhereTheMeterReadsTheGround) {
  SimMachine m;
  auto rx = receiver("sim:gps");
  sim::SimulatedMeter meter;
  std::strcpy(dat.datafile, "030509A.R57");
  std::strcpy(survey.surLine, "5");
  survey.startStation = 60.0f;
  lineStarted(survey, run);
  rx->open(at(9600));
  listen(m, *rx, 1500);
  GgaFix fix;
  ASSERT_GE(rx->sent().size(), 3u);
  ASSERT_TRUE(parseGga(rx->sent()[rx->sent().size() - 3].text, fix));
  EXPECT_NEAR((fix.latitude - 46.0) * 111320.0, 5.0, 0.01);
  EXPECT_NEAR((fix.longitude - 7.0) * 111320.0 * std::cos(46.0 * M_PI / 180.0), 60.0, 0.01);
  const double over = meter.compose(m.now() / 100).value[0];
  EXPECT_NEAR(meter.compose(m.now() / 100).distanceM, 60.0, 1e-5);
  stationSetByHand(survey, run, 40.0f);  // between two pipes
  m.backend().setNow(m.now() + 100);
  const double between = meter.compose(m.now() / 100).value[0];
  EXPECT_GT(std::fabs(over - between), 1.0);
  // Line 9, walked back west from station 60: over the pipe again.
  std::strcpy(survey.surLine, "9");
  survey.lineDir = 0;
  survey.stationInc = -1.0f;
  lineStarted(survey, run);
  m.backend().setNow(m.now() + 100);
  const sim::SentReading again = meter.compose(m.now() / 100);
  EXPECT_NEAR(again.eastM, 60.0, 1e-5);
  EXPECT_NEAR(again.northM, 9.0, 1e-5);
  EXPECT_NEAR(again.value[0], over, 0.1 * std::fabs(over - between));
}

}  // namespace

TEST(SimulatedGps, AnglesJustBelowAWholeDegreeCarryIntoIt) {
  const struct {
    double degrees;
    int digits;
    const char* text;
  } cases[] = {
      {46.0, 2, "4600.00000,N"},
      {46.0 - 1e-9, 2, "4600.00000,N"},  // 45 deg 59.99999994 min, never "4560.00000"
      {46.5, 2, "4630.00000,N"},
      {-33.25, 2, "3315.00000,S"},
      {7.0 - 1e-9, 3, "00700.00000,E"},
      {-122.123456, 3, "12207.40736,W"},
  };
  for (const auto& c : cases) {
    const char positive = c.digits == 2 ? 'N' : 'E', negative = c.digits == 2 ? 'S' : 'W';
    EXPECT_EQ(sim::nmeaAngle(c.degrees, c.digits, positive, negative), c.text) << c.degrees;
  }
}
