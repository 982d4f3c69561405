// The simulated meter of the build's model: what it puts on the wire, when,
// and that the logger's decoder reads back what it meant to send.
#include "sim/meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "acquisition/meter_decode.h"
#include "core/build.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "platform/host/serial_host.h"
#include "platform/host/virtual_backend.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"
#include "platform/machine/serial.h"
#include "sim_machine.h"

// Declared at global scope because inside the unnamed namespace it would name a different
// function, local to this source file. EndpointTextOptions calls it before it asks makeEndpoint
// for a meter by its text.
void registerSimulatedDevices();

namespace {

// How this edition's meter writes its strings.
StringLayout layout() {
  return thisModel().layout;
}

using sim::MeterOptions;
using sim::SentReading;
using sim::SimulatedMeter;

// A text the parser refuses fails the calling test but does not stop it: the meter is still built,
// from whatever options the parser left in o.
std::unique_ptr<SimulatedMeter> makeMeter(const std::string& endpointText) {
  MeterOptions o;
  std::string error;
  EXPECT_TRUE(sim::parseMeterOptions(endpointText, &o, &error)) << endpointText << ": " << error;
  return std::make_unique<SimulatedMeter>(o, endpointText);
}

// Everything the meter puts on the line from fromMs to toMs, read every stepMs.
std::string listen(SimulatedMeter& m, int64_t fromMs, int64_t toMs, int64_t stepMs = 7) {
  std::string out;
  uint8_t buf[256];
  // Both ends are looked at. The step is cut short at toMs, so from 0 to 1000 by 7 the last looks
  // are at 994 and 1000. The meter has then been shown exactly toMs, and what a test does next (a
  // trigger pull, a wheel tick) counts from there.
  for (int64_t t = fromMs;; t = std::min(t + stepMs, toMs)) {
    // One look can find more than 256 bytes waiting when the step is long, so the line is read
    // until it gives nothing more.
    size_t n;
    while ((n = m.read(buf, sizeof buf, t)) > 0) out.append(reinterpret_cast<char*>(buf), n);
    if (t == toMs) break;
  }
  return out;
}

std::vector<std::string> lines(const std::string& wire) {
  std::vector<std::string> out;
  size_t pos = 0;
  // Each turn cuts one string and moves pos past its CR LF. After the last one pos equals the size
  // of the wire, unless a string was broken off at the end, which the check below reports.
  for (size_t e; (e = wire.find("\r\n", pos)) != std::string::npos; pos = e + 2)
    out.push_back(wire.substr(pos, e - pos));
  EXPECT_EQ(pos, wire.size()) << "bytes after the last CR LF";
  return out;
}

// The configurations worth walking for this model.
std::vector<std::string> endpointTextsOfThisModel() {
  std::vector<std::string> endpointTexts = {"sim:meter", "sim:meter:seed=7"};
  // The extra texts use only options that the layout's parser accepts; EndpointTextOptions holds
  // the same table from the other side. An option foreign to the model would fail in makeMeter.
  switch (layout()) {
    case StringLayout::Vx42:
      endpointTexts.insert(endpointTexts.end(),
                           {"sim:meter:dipole=H", "sim:meter:dipole=both:component=inph"});
      break;
    case StringLayout::Vx57B:
      endpointTexts.push_back("sim:meter:dipole=both");
      break;
    case StringLayout::Vx57D:
      endpointTexts.insert(endpointTexts.end(),
                           {"sim:meter:component=inph", "sim:meter:component=both"});
      break;
    case StringLayout::Vx57:
      endpointTexts.insert(endpointTexts.end(), {"sim:meter:dipole=H:component=inph",
                                                 "sim:meter:dipole=both:component=both"});
      break;
    case StringLayout::Vx46:
      endpointTexts.insert(endpointTexts.end(),
                           {"sim:meter:dipole=H:sep=40", "sim:meter:dipole=both:sep=all"});
      break;
    // Vx95 and Flo42 come here: they take no dipole, component or sep option, so the two common
    // texts are all there is to walk.
    default:
      break;
  }
  return endpointTexts;
}

// The meter is driven directly here: machine time is whatever the test last
// showed it (a read or a look at DSR); the machine's own clock stays at 0.
class SimulatedMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::resetMachine();
    resetState();
    pc::setBackend(&clock_);
  }
  // The backend is lent to the machine by address and dies with the fixture, so the pointer is
  // taken back before clock_ goes.
  void TearDown() override {
    pc::resetMachine();
    pc::setBackend(nullptr);
  }
  pc::VirtualBackend clock_{0};
};

TEST_F(SimulatedMeterTest, EveryStringDecodesToWhatWasSent) {
  for (const std::string& endpointText : endpointTextsOfThisModel()) {
    SCOPED_TRACE(endpointText);
    auto m = makeMeter(endpointText);
    m->open(pc::LineSettings{});
    const auto got = lines(listen(*m, 0, 60000));
    // The wire and the meter's own record are compared index by index below, so their counts have
    // to agree first.
    ASSERT_EQ(got.size(), m->sent().size());
    // Sixty seconds at one string per 100 ms make 600; the bound leaves room for ten fewer.
    ASSERT_GE(got.size(), 590u);  // about ten a second

    survey.component = m->options().component == 'I' ? 1 : 0;  // how the VX42 is read
    survey.instrumentModeSav = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const SentReading& s = m->sent()[i];
      ASSERT_EQ(got[i], s.text);
      ASSERT_EQ(static_cast<int>(got[i].size()), meterStringLength());
      ASSERT_TRUE(goodReadingString(got[i].c_str(), static_cast<int>(got[i].size())));
      const DecodedReading r = decodeMeterReading(got[i].c_str());
      const float decoded[2] = {r.cht, r.chb};
      for (int c = 0; c < 2; ++c) {
        // A string need not carry both channels; one it lacks has no sent value to compare.
        if (!s.has[c]) continue;
        // Half a step of the printed resolution, plus a relative part for the decoder's float.
        // With a resolution of 0.01 and a value of 200 that is 0.005 + 0.002 = 0.007.
        const double tol = s.resolution[c] / 2 + 1e-5 * std::max(1.0, std::fabs(s.value[c]));
        ASSERT_NEAR(decoded[c], s.value[c], tol) << "channel " << c << " of \"" << s.text << "\"";
      }
      // Nobody presses the marker or the trigger in this test, so the decoder must find no mark.
      EXPECT_EQ(r.mkr, 'N');
      if (layout() != StringLayout::Vx57D && layout() != StringLayout::Vx95 &&
          layout() != StringLayout::Flo42) {
        EXPECT_EQ(r.dip, s.dipole);
      }
      if (layout() == StringLayout::Vx57D || layout() == StringLayout::Vx57) {
        EXPECT_EQ(r.compcurr, s.component);
      }
      // For this layout chb holds the coil separation rather than a second measured channel.
      // Separations are small whole numbers, which a float holds exactly, so the comparison needs
      // no tolerance.
      if (layout() == StringLayout::Vx46) {
        EXPECT_EQ(r.chb, static_cast<float>(s.separationM));
      }
    }
  }
}

TEST_F(SimulatedMeterTest, AlternatesWhatItShowsWhenAskedForBoth) {
  std::string endpointText = layout() == StringLayout::Vx57D ? "sim:meter:component=both"
                             : layout() == StringLayout::Vx57
                                 ? "sim:meter:dipole=both:component=both"
                             : layout() == StringLayout::Vx46 ? "sim:meter:dipole=both:sep=all"
                             : (layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57B)
                                 ? "sim:meter:dipole=both"
                                 : "";
  // Vx95 and Flo42 leave the text empty: they have nothing to alternate.
  if (endpointText.empty()) GTEST_SKIP() << "this meter shows one thing";
  auto m = makeMeter(endpointText);
  m->open(pc::LineSettings{});
  // Two seconds give about twenty strings, enough to go several times through the longest cycle,
  // which has six kinds.
  listen(*m, 0, 2000);
  std::set<std::string> seen;
  // Each string is reduced to a key of dipole, component and separation, such as "V2/10" for a
  // VX46 at 10 m. Repeats fall together in the set, so its size is the number of kinds shown.
  for (const auto& s : m->sent())
    seen.insert(std::string(1, s.dipole) + std::to_string(s.component) + "/" +
                std::to_string(s.separationM));
  // Two dipoles by two components make 4 for the VX57; two dipoles by three separations make 6 for
  // the VX46. The others alternate a single thing.
  const size_t kinds = layout() == StringLayout::Vx57 ? 4 : layout() == StringLayout::Vx46 ? 6 : 2;
  EXPECT_EQ(seen.size(), kinds);
}

TEST_F(SimulatedMeterTest, DefaultsToWhatTheDefaultSurveySetupExpects) {
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  listen(*m, 0, 1000);
  // Without any string the loop below would check nothing and still pass.
  ASSERT_FALSE(m->sent().empty());
  for (const auto& s : m->sent()) {
    // Setup 0 by model (component/dipole): VX42 both/V, VX57B V, VX57D
    // conductivity of both dipoles, VX57 conductivity/V, VX46 V 10 m.
    if (layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57B) {
      EXPECT_EQ(s.component, 0);
    }
    if (layout() == StringLayout::Vx57D || layout() == StringLayout::Vx57 ||
        layout() == StringLayout::Vx46) {
      EXPECT_EQ(s.component, 2);
    }
    if (layout() == StringLayout::Vx57D) {
      EXPECT_EQ(s.dipole, 'B');
    }
    if ((layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57B) ||
        layout() == StringLayout::Vx57 || layout() == StringLayout::Vx46) {
      EXPECT_EQ(s.dipole, 'V');
    }
    if (layout() == StringLayout::Vx46) {
      EXPECT_EQ(s.separationM, 10);
    }
  }
}

TEST_F(SimulatedMeterTest, BytesComeAtNineThousandSixHundredBaudTenStringsASecond) {
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  // The two extra bytes are the CR and LF, which meterStringLength leaves out.
  const size_t len = static_cast<size_t>(meterStringLength()) + 2;
  // Looked at every millisecond, each byte arrives at its time on the line.
  std::vector<int64_t> arrivals;
  uint8_t b;
  for (int64_t t = 0; arrivals.size() < 3 * len; ++t)
    while (m->read(&b, 1, t) == 1) arrivals.push_back(t);
  // Within a string the bytes are about 1.04 ms apart; strings start 100 ms apart.
  for (size_t s = 0; s < 3; ++s) {
    const int64_t first = arrivals[s * len], last = arrivals[s * len + len - 1];
    // Ten bits a byte at 9600 baud take 1.0417 ms. With a len of 15, the last byte comes 14 x
    // 1.0417 = 14.6 ms after the first; the tolerance covers arrivals seen only at whole
    // milliseconds.
    EXPECT_NEAR(static_cast<double>(last - first), (len - 1) * 1.0417, 1.0);
    if (s) {
      EXPECT_EQ(first - arrivals[(s - 1) * len], SimulatedMeter::kStringPeriodMs);
    }
  }
  // The machine is woken once a string, when it has come whole (its CR),
  // not at every byte; the LF comes with the next one.
  auto whole = makeMeter("sim:meter");
  // A second meter is needed because the first has already been read past its first three strings;
  // this one starts again at 0.
  whole->open(pc::LineSettings{});
  std::vector<int64_t> wakes;
  for (int64_t t = 0; wakes.size() < 3;) {
    const int64_t next = whole->nextEventMs(t);
    // The next event has to lie later than t, or this loop, which moves only from event to event,
    // would stand still.
    ASSERT_GT(next, t);
    uint8_t early[64];
    // A look one millisecond early may find bytes, such as the LF left from the string before, but
    // not yet the CR. This shows that the wake-up is not late.
    const size_t before = whole->read(early, sizeof early, next - 1);
    EXPECT_TRUE(before == 0 || early[before - 1] != '\r');
    t = next;
    uint8_t buf[64];
    const size_t n = whole->read(buf, sizeof buf, t);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], '\r') << "at " << t;
    wakes.push_back(t);
  }
  EXPECT_EQ(wakes[1] - wakes[0], SimulatedMeter::kStringPeriodMs);
  EXPECT_EQ(wakes[2] - wakes[1], SimulatedMeter::kStringPeriodMs);
}

TEST_F(SimulatedMeterTest, ShowsAPipeAlongTheWalk) {
  auto m = makeMeter("sim:meter");
  const int ch = m->options().component == 'I' ? 1 : 0;
  // Strolling without a data file at 1 m/s: 5 m and 20 m along the line (a
  // pipe lies at 20 m).
  const SentReading off = m->compose(50), on = m->compose(200);
  EXPECT_NEAR(off.distanceM, 5.0, 1e-9);
  EXPECT_NEAR(on.distanceM, 20.0, 1e-9);
  // The size of the change is what counts, since a pipe may push the reading either way.
  EXPECT_GT(std::fabs(on.value[ch] - off.value[ch]), 1.0);
  if (layout() == StringLayout::Vx57 || layout() == StringLayout::Vx46) {  // background mS/m
    EXPECT_NEAR(off.value[0], 20.0, 1.5);
  }
}

TEST_F(SimulatedMeterTest, RepeatableForASeed) {
  auto a = makeMeter("sim:meter"), b = makeMeter("sim:meter"), c = makeMeter("sim:meter:seed=2");
  for (auto* m : {a.get(), b.get(), c.get()}) m->open(pc::LineSettings{});
  // The two meters are looked at every 3 ms and every 11 ms. Equal wires show that the readings
  // depend on the seed and the time, not on how often the port is read.
  const std::string wa = listen(*a, 0, 20000, 3), wb = listen(*b, 0, 20000, 11);
  EXPECT_EQ(wa, wb);
  EXPECT_NE(wa, listen(*c, 0, 20000));
}

// Bit 6 of the status (less 128) of the string that starts at ms.
bool bit6OfStringAt(SimulatedMeter& m, int64_t ms) {
  // With 128 taken off, what is left runs from 0 to 127, so 64 or more means that bit 6 is set: a
  // status of 192 gives 64. The time must be the exact start of a string, a multiple of 100 here.
  for (const auto& s : m.sent())
    if (s.startMs == ms) return statusBits(s.text.c_str()) >= 64;
  // The failure is recorded here because the false returned below would satisfy a caller that
  // expects the bit to be clear.
  ADD_FAILURE() << "no string started at " << ms;
  return false;
}

TEST_F(SimulatedMeterTest, TriggerAndMarkerSetBitSixForAWhile) {
  if (layout() == StringLayout::Flo42) GTEST_SKIP() << "FLO42 strings have no status character";
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  // The meter has no clock of its own: pullTrigger counts from the last time it was shown, here
  // 1000. Each later listen starts 1 ms on, so that time never runs backwards.
  listen(*m, 0, 1000);
  m->pullTrigger();  // at 1000 ms: held 400 ms
  listen(*m, 1001, 3000);
  m->pulseMarker();  // at 3000 ms: 300 ms
  listen(*m, 3001, 5000);
  m->pressTrigger();  // at 5000 ms, held
  listen(*m, 5001, 6000);
  m->releaseTrigger();  // at 6000 ms
  listen(*m, 6001, 7000);
  for (const auto& s : m->sent()) {
    const int64_t t = s.startMs;
    // Each span includes its start and leaves out its end. A pull at 1000 held for 400 ms marks
    // the strings at 1000, 1100, 1200 and 1300, and the one at 1400 is clear again.
    const bool want = (t >= 1000 && t < 1400) || (t >= 3000 && t < 3300) || (t >= 5000 && t < 6000);
    EXPECT_EQ(statusBits(s.text.c_str()) >= 64, want) << t;
    EXPECT_EQ(s.bit6, want) << t;
  }
  EXPECT_TRUE(bit6OfStringAt(*m, 1300));
  EXPECT_FALSE(bit6OfStringAt(*m, 1400));

  // In manual mode each pull records exactly one reading.
  int16_t manual = 0;
  // triggerState is given its own last result, so that it can tell a new pull from one still held.
  // The bit is set in 4 + 3 + 10 = 17 strings, yet state 1 comes up once for each of the three
  // spans; the marker counts like a pull because it sets the same bit.
  int recorded = 0;
  for (const auto& s : m->sent()) {
    manual = triggerState(s.text.c_str(), manual, 2);
    if (manual == 1) ++recorded;
  }
  EXPECT_EQ(recorded, 3);
}

TEST_F(SimulatedMeterTest, WheelPulsesDsr) {
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  EXPECT_FALSE(m->dsr(0));
  // The result is not wanted: the call shows the meter the time from which the next tick's 30 ms
  // pulse is measured.
  m->dsr(5000);
  m->wheelTick();
  EXPECT_TRUE(m->dsr(5000));
  EXPECT_TRUE(m->dsr(5029));
  EXPECT_FALSE(m->dsr(5030));
  m->dsr(8000);
  m->wheelTick();

  // Automatic ticks at walking pace: 0.2 m each 0.2 s.
  m->dsr(10000);
  m->setAutoWheel(true);
  EXPECT_TRUE(m->autoWheel());
  int rises = 0;
  bool was = false;
  for (int64_t t = 10000; t < 12000; ++t) {
    const bool on = m->dsr(t);
    if (on && !was) ++rises;
    was = on;
  }
  // The loop stops at 11999, so the tick due at 12000 is not seen as a rise.
  EXPECT_EQ(rises, 9);  // at 10200 .. 11800
  // Two ticks by hand and ten automatic ones, now with the one due at 12000 itself.
  EXPECT_EQ(m->wheelTicksAt(12000), 2 + 10);
  m->setAutoWheel(false);
  EXPECT_FALSE(m->autoWheel());
  // The line has to stay low from 12000 on, although the tick due then has just been counted.
  for (int64_t t = 12000; t < 13000; ++t) EXPECT_FALSE(m->dsr(t)) << t;
}

TEST_F(SimulatedMeterTest, TellsTheMachineWhenTheWheelLineChanges) {
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  pc::LineSettings other;
  other.baud = 19200;  // no bytes to wait for: only the line
  // At a speed other than the meter's no string is due, which leaves the wheel line as the only
  // source of events.
  m->setLine(other);
  EXPECT_EQ(m->nextEventMs(5000), -1);
  m->wheelTick();
  // nextEventMs shows the meter the time as well, so the tick falls at 5000 and its pulse ends at
  // 5030.
  EXPECT_EQ(m->nextEventMs(5000), 5030);
  m->setAutoWheel(true);
  // Automatic ticking was switched on while the last time shown was 5000, so its first tick comes
  // 200 ms after that, not after 5030. The line's rise and its fall are separate events.
  EXPECT_EQ(m->nextEventMs(5030), 5200);
  EXPECT_EQ(m->nextEventMs(5200), 5230);
  m->close();
  EXPECT_EQ(m->nextEventMs(5300), -1);
}

TEST_F(SimulatedMeterTest, ControlsWorkTheLiveMeter) {
  auto m = makeMeter("sim:meter");
  m->open(pc::LineSettings{});
  m->dsr(1000);
  EXPECT_TRUE(pc::runControl("wheel"));
  EXPECT_TRUE(m->dsr(1010));
  EXPECT_TRUE(pc::runControl("autowheel"));
  EXPECT_TRUE(m->autoWheel());
  EXPECT_TRUE(pc::runControl("autowheel"));
  EXPECT_FALSE(m->autoWheel());
  EXPECT_TRUE(pc::runControl("trigger"));
  EXPECT_TRUE(pc::runControl("marker"));
  listen(*m, 1000, 1500);
  if (layout() != StringLayout::Flo42) {
    // The trigger and marker were worked at the last time shown, 1010, so the string that starts
    // at 1100 lies within both pulses.
    EXPECT_TRUE(bit6OfStringAt(*m, 1100));
  }
  // The control stays known once the meter is destroyed, and runControl still answers true.
  m.reset();
  EXPECT_TRUE(pc::runControl("trigger"));  // no meter: nothing happens
}

TEST_F(SimulatedMeterTest, ClosedOrWrongSpeedPortHearsNothing) {
  auto m = makeMeter("sim:meter");
  uint8_t buf[64];
  EXPECT_EQ(m->read(buf, sizeof buf, 1000), 0u);
  // Opened in the middle of a string: its tail arrives first and is not a sent string.
  m->read(buf, sizeof buf, 1003);
  m->open(pc::LineSettings{});
  const std::string wire = listen(*m, 1003, 1500);
  ASSERT_FALSE(m->sent().empty());
  // The string under way since 1000 went out only in part, so it is not in the record; the first
  // one listed is the next whole string.
  EXPECT_EQ(m->sent().front().startMs, 1100);
  EXPECT_NE(wire.substr(0, 1), "T");
  // The two searches agree only if the first CR LF on the wire, the end of the broken tail, is
  // followed directly by the T of a whole string.
  EXPECT_EQ(wire.find("\r\nT"), wire.find("\r\n"));
  pc::LineSettings fast;
  fast.baud = 115200;
  m->setLine(fast);
  EXPECT_EQ(listen(*m, 1501, 2000), "");
  m->close();
  EXPECT_EQ(m->read(buf, sizeof buf, 3000), 0u);
}

TEST_F(SimulatedMeterTest, EndpointTextOptions) {
  MeterOptions o;
  std::string error;
  EXPECT_TRUE(sim::parseMeterOptions("sim:meter", &o, &error));
  EXPECT_FALSE(o.autowheel);
  EXPECT_TRUE(sim::parseMeterOptions("sim:meter:autowheel:seed=42:wheelinc=0.5", &o, &error));
  EXPECT_TRUE(o.autowheel);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.wheelStepM, 0.5);
  // The name must end there or go on with a colon; a longer word is not this meter.
  EXPECT_FALSE(sim::parseMeterOptions("sim:meterx", &o, &error));
  EXPECT_FALSE(sim::parseMeterOptions("sim:meter:bogus", &o, &error));
  EXPECT_FALSE(sim::parseMeterOptions("sim:meter:wheelinc=0", &o, &error));
  const bool dipoles = layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57B ||
                       layout() == StringLayout::Vx57 || layout() == StringLayout::Vx46;
  // The same text is right or wrong by model: an option for something the meter does not have is
  // refused, not ignored.
  EXPECT_EQ(sim::parseMeterOptions("sim:meter:dipole=H", &o, &error), dipoles);
  EXPECT_EQ(sim::parseMeterOptions("sim:meter:component=inph", &o, &error),
            layout() == StringLayout::Vx42 || layout() == StringLayout::Vx57D ||
                layout() == StringLayout::Vx57);
  EXPECT_EQ(sim::parseMeterOptions("sim:meter:sep=all", &o, &error),
            layout() == StringLayout::Vx46);

  // The launcher makes it from the same text.
  registerSimulatedDevices();
  auto ep = pc::makeEndpoint("sim:meter:autowheel", &error);
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->describe(), "sim:meter:autowheel");
  EXPECT_NE(dynamic_cast<SimulatedMeter*>(ep.get()), nullptr);
}

// --help shows the options from the table they are read with: every option
// it names is accepted as written there, and one it leaves out is refused.
TEST_F(SimulatedMeterTest, HelpNamesEveryOptionTheMeterOfThisBuildTakes) {
  const pc::EndpointKindHelp help = sim::meterHelp();
  EXPECT_EQ(help.syntax, "sim:meter[:OPTION...]");
  std::set<std::string> named;
  for (const pc::EndpointOptionHelp& o : help.options) {
    SCOPED_TRACE(o.syntax);
    // The first value of a list, or a value of the placeholder's kind.
    std::string text = o.syntax;
    // An option without a value, such as autowheel, has no equals sign; find then gives npos and
    // substr keeps the whole word.
    const size_t eq = text.find('=');
    named.insert(text.substr(0, eq));
    if (eq != std::string::npos) {
      const std::string value = text.substr(eq + 1);
      // Placeholders get a value of their kind; of a list such as A|B the first entry, A, is
      // tried. A new kind of placeholder in the help needs its own case here, or its name would be
      // passed as the value.
      const std::string sample = value == "N"            ? "3"
                                 : value == "M"          ? "0.5"
                                 : value == "FROM-UNTIL" ? "1-2.5"
                                                         : value.substr(0, value.find('|'));
      text = text.substr(0, eq + 1) + sample;
    }
    MeterOptions o2;
    std::string error;
    EXPECT_TRUE(sim::parseMeterOptions("sim:meter:" + text, &o2, &error)) << error;
    EXPECT_FALSE(o.what.empty());
  }
  for (const char* always : {"autowheel", "wheelinc", "seed", "garble", "cut"})
    EXPECT_EQ(named.count(always), 1u) << always;
  // Checked in both directions: an option is accepted exactly when the help of this build names
  // it.
  for (const char* option : {"dipole=V", "component=inph", "sep=10"}) {
    const std::string key = std::string(option).substr(0, std::string(option).find('='));
    MeterOptions o;
    std::string error;
    EXPECT_EQ(sim::parseMeterOptions(std::string("sim:meter:") + option, &o, &error),
              named.count(key) == 1)
        << option << ": " << error;
  }
}

// Through the serial kit on the simulated machine, as the logger reads it.
std::vector<std::string> takeStrings(int count, int64_t* endMs) {
  SimMachine m;
  // The machine takes ownership of the meter, so the plain pointer is good only while m lives;
  // findSent is called before the function returns.
  auto* meter = m.attach(0, std::make_unique<SimulatedMeter>());
  std::vector<std::string> got;
  m.start([&] {
    pc::InitializePort(0, 0, 0x3F8, 4, 0, 0, 1024, 1024, 0);
    pc::SetPortCharacteristics(0, 7, pc::PARITY_NONE, 3, 0, 0);
    pc::SetTimeout(0, 3);
    // Twenty characters, the most GetString is asked for, and the closing zero.
    char rr[21];
    while (static_cast<int>(got.size()) < count) {
      const int n = pc::GetString(0, 20, rr);
      // A read that brings no whole string is passed over, and the loop goes on until count good
      // ones are in.
      if (goodReadingString(rr, n)) got.push_back(rr);
    }
  });
  // The program fills got by reference, so nothing may look at it before the program has ended.
  m.waitForEnd(60000);
  *endMs = m.now();
  for (const auto& s : got) EXPECT_NE(meter->findSent(s), nullptr) << s;
  return got;
}

TEST_F(SimulatedMeterTest, ReadThroughTheKitOnVirtualTime) {
  int64_t end1 = 0, end2 = 0;
  const auto a = takeStrings(30, &end1);
  const auto b = takeStrings(30, &end2);
  ASSERT_EQ(a.size(), 30u);
  // Each call builds its own machine and meter, so equal strings and equal end times show that a
  // run depends on virtual time alone, not on the host's speed.
  EXPECT_EQ(a, b);
  EXPECT_EQ(end1, end2);
  EXPECT_NEAR(static_cast<double>(end1), 3000.0, 150.0);  // ten strings a second
}

}  // namespace
