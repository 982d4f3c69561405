// The simulated meter: a meter model (that of the build unless told), streaming its reading strings
// at 9600 baud on machine time while the survey's operator (sim/survey_walk.h)
// carries it over buried pipes that lie at fixed places on the ground: across
// the lines being walked, every 40 m of their axis, at 20 m, 60 m, ... (and
// -20 m, ...) from the survey's origin, so that every line meets them at the
// same places. Trigger, marker and survey wheel are worked from the front
// end's controls or from tests; everything is repeatable for a given seed.
//
// Endpoint text: "sim:meter[:OPTION...]", the options those of the model
// (autowheel, dipole=, component=, sep=, wheelinc=, seed=, garble=, cut=),
// held with what they do in one table in meter.cpp, which --help shows.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/wire.h"
#include "sim/survey_walk.h"

namespace sim {

struct MeterOptions {
  char dipole = 0;     // 'V', 'H', 'B' both; 0: what the default survey setup expects
  char component = 0;  // 'C' conductivity, 'I' in-phase, 'B' both; 0: default
  int separation = 0;  // VX46: 10, 20, 40, or -1 all; 0: default
  bool autowheel = false;
  double wheelStepM = 0.2;
  uint64_t seed = 1;
  int garble = 0;                           // every Nth string is noise (0: none)
  int64_t cutFromMs = -1, cutUntilMs = -1;  // nothing arrives in [from, until)
};

// Reads the options of an endpoint text for a meter model (by default the
// model of this build).
bool parseMeterOptions(const std::string& endpointText, MeterOptions* options, std::string* error,
                       const MeterModel& model = thisModel());
// What --help says of the meter and the options of the model.
pc::EndpointKindHelp meterHelp(const MeterModel& model = thisModel());

// One string as it went out, and what it carries.
struct SentReading {
  int64_t index = 0;                 // the string's number, counted from machine time 0
  int64_t startMs = 0;               // when its first byte went out
  std::string text;                  // as sent, without CR LF
  double eastM = 0.0, northM = 0.0;  // where on the ground it was taken
  double distanceM = 0.0;            // ... along the axis of the line walked
  bool bit6 = false;                 // trigger or marker held
  char dipole = 'V';                 // 'V' or 'H'; 'B' for the VX57D, whose fields hold both
  int component = 0;                 // 2 conductivity, 1 in-phase, 0 both
  int separationM = 0;               // VX46 coil separation
  // The channel values in the decoder's terms: [0] the first channel, [1]
  // the second; resolution is one count of the field that carries it.
  bool has[2] = {false, false};
  double value[2] = {0.0, 0.0};
  double resolution[2] = {0.0, 0.0};
};

class SimulatedMeter : public pc::SerialEndpoint {
 public:
  static constexpr int64_t kStringPeriodMs = 100;  // about ten strings a second
  static constexpr int64_t kBaud = 9600;           // ten bits a byte: about 1.04 ms
  static constexpr int64_t kWheelPulseMs = 30;
  static constexpr double kWalkingPace = 1.0;  // metres a second: the automatic wheel
  static constexpr size_t kSentKept = 20000;

  explicit SimulatedMeter(MeterOptions options = {}, std::string endpointText = "sim:meter",
                          const MeterModel& model = thisModel());
  ~SimulatedMeter() override;
  SimulatedMeter(const SimulatedMeter&) = delete;
  SimulatedMeter& operator=(const SimulatedMeter&) = delete;

  void open(const pc::LineSettings& line) override;
  bool setLine(const pc::LineSettings& line) override;
  void close() override;
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  // The meter only talks, but what the program sends still takes its time on the line.
  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t pendingOutput(int64_t nowMs) const override { return tx_.pending(nowMs); }
  void discardOutput() override { tx_.discard(seenMs_); }
  bool dsr(int64_t nowMs) override;
  int64_t nextEventMs(int64_t nowMs) const override;
  std::string describe() const override;

  // The operator's hands; each acts at the current machine time.
  void pressTrigger();  // held until releaseTrigger()
  void releaseTrigger();
  void pullTrigger(int64_t holdMs = 400);  // one pull: held, then released
  void pulseMarker(int64_t holdMs = 300);
  void wheelTick();  // one DSR pulse
  void setAutoWheel(bool on);
  bool autoWheel() const { return !autoRuns_.empty() && autoRuns_.back().second == kForever; }

  // What went out: the strings whose first byte reached an open port, oldest first.
  const std::deque<SentReading>& sent() const { return sent_; }
  // The newest string sent with this text (the first 12 characters at most
  // are compared, as a data file keeps them), or nullptr.
  const SentReading* findSent(const std::string& text) const;

  // The survey as the meter sees it.
  SentReading compose(int64_t index) const;
  double distanceAt(int64_t ms) const;  // along the axis of the line walked
  int wheelTicksAt(int64_t ms) const;
  const MeterOptions& options() const { return opt_; }

 private:
  static constexpr int64_t kForever = INT64_MAX;
  using Span = std::pair<int64_t, int64_t>;  // [from, until)

  int64_t now() const;
  void see(int64_t nowMs) const;
  void place(int64_t ms);  // the receiver starts listening at ms
  static int64_t byteDueUs(int64_t index, size_t byte);
  void enterString(int64_t index, bool whole);
  bool bit6At(int64_t ms) const;
  bool pulseAt(int64_t ms) const;
  int64_t nextDsrChangeMs(int64_t ms) const;
  int64_t autoPeriodMs() const;

  const MeterModel* model_;
  std::shared_ptr<SurveyWalk> walk_ = SurveyWalk::shared();
  MeterOptions opt_;
  std::string text_;
  bool open_ = false;
  bool speedOk_ = true;  // the line runs at the meter's own speed
  pc::TxWire tx_;
  std::vector<Span> bit6_;
  std::vector<int64_t> ticks_;  // manual wheel ticks
  std::vector<Span> autoRuns_;  // automatic wheel on

  // Machine time as far as the meter has been shown it (tests may drive it
  // without a machine).
  mutable int64_t seenMs_ = 0;
  // The next byte to go out.
  int64_t curIndex_ = 0;
  size_t curByte_ = 0;
  std::string wire_;  // the string under the cursor, with CR LF
  int64_t wireIndex_ = -1;
  std::deque<SentReading> sent_;
};

}  // namespace sim
