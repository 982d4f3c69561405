/*
 * Plays a ground conductivity meter on a serial line, with all timing worked out from the
 * machine's time. Strings are numbered by period, and a byte's due time follows from its string's
 * number; read() moves a cursor (curIndex_, curByte_) up to now and has a string composed when the
 * cursor enters it. Trigger, marker and wheel actions are stored as moments and spans, looked up
 * when a string is composed or the DSR line is asked for. Callers' times feed see(), so that
 * actions without a time of their own never land before a moment already reported.
 */
#include "sim/meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/reading_strings.h"
#include "platform/machine/machine.h"
#include "sim/endpoint_options.h"

namespace sim {

namespace {

// The meter the front end's controls work on: the newest one still alive.
SimulatedMeter* g_live = nullptr;

constexpr int64_t kBacklogStrings = 1000;  // a receiver this far behind has lost the rest

// A pipe every 40 m of the line's axis, at 20 m from the origin and so on.
double pipe(double x, double widthM) {
  // floor, not truncation, keeps the spacing even across the origin: x = 50 belongs to the pipe at
  // 60, x = -10 to the one at -20. The result is 1 right over a pipe and one half at widthM to
  // either side.
  const double centre = 40.0 * std::floor(x / 40.0) + 20.0;
  const double u = (x - centre) / widthM;
  return 1.0 / (1.0 + u * u);
}

// Apparent conductivity in mS/m; larger coil separations look deeper, where
// the ground is a little more conductive and the pipe looks weaker and wider.
double conductivity(char dip, int separationM, double x) {
  // Separation relative to 10 m; zero or less counts as 10 m. Over a pipe the vertical dipole
  // reads 20 + 45 = 65 at 10 m, but 20 + 9 + 11.25 = 40.25 at 40 m. The horizontal one drops over
  // a pipe instead, to 8 at 10 m.
  const double sf = separationM > 0 ? separationM / 10.0 : 1.0;
  const double p = pipe(x, 1.5 * std::sqrt(sf));
  return dip == 'V' ? 20.0 + 3.0 * (sf - 1.0) + 45.0 * p / sf
                    : 18.0 + 2.0 * (sf - 1.0) - 10.0 * p / sf;
}

// In-phase in ppt: the metal of the pipe shows strongly.
double inphase(char dip, double x) {
  const double p = pipe(x, 1.5);
  return dip == 'V' ? 0.5 + 5.0 * p : 0.3 - 3.0 * p;
}

// Scrambles 64 bits so that neighbouring inputs give unrelated outputs. Each step can be undone,
// so two different inputs never meet in one output; the unsigned products are meant to wrap.
uint64_t mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A number from 0 up to but not including 1 that depends on the arguments alone, so a string
// composed again gets the same noise. Salts of 16 and more run into the next channel's numbers:
// the line noise in enterString() starts at channel 9 and counts upwards, clear of channels 0 to 3
// of the readings.
double uniform(uint64_t seed, int64_t index, int channel, int salt) {
  const uint64_t h = mix(mix(mix(seed) ^ static_cast<uint64_t>(index)) ^
                         static_cast<uint64_t>(channel * 16 + salt));
  // The top 53 bits are what a double holds exactly, so the scaling cannot round up to 1.
  return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// Gaussian noise of one channel of one string: the same on every run.
double noise(uint64_t seed, int64_t index, int channel, double sigma) {
  // Turned round to lie above 0 and up to 1, because the logarithm of 0 below would be infinite.
  // The two uniform numbers make one Gaussian value by the Box-Muller method.
  const double u1 = 1.0 - uniform(seed, index, channel, 0);
  const double u2 = uniform(seed, index, channel, 1);
  return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// The survey where a string is taken, with the string's noise: its own
// dipole on noise channels 0 and 1, the other dipole of a string that
// carries both on 2 and 3.
class SurveyAt final : public MeterSurvey {
 public:
  SurveyAt(double x, uint64_t seed, int64_t index, char dipole)
      : x_(x), seed_(seed), index_(index), dipole_(dipole) {}
  double conductivity(char dip, int separationM) const override {
    // The sim:: is needed: the member of the same name hides the free function. A dipole other
    // than the string's own draws from channel 2, so the two readings of one string do not share
    // their noise.
    return sim::conductivity(dip, separationM, x_) +
           noise(seed_, index_, dip == dipole_ ? 0 : 2, 0.3);
  }
  double inphase(char dip) const override {
    return sim::inphase(dip, x_) + noise(seed_, index_, dip == dipole_ ? 1 : 3, 0.04);
  }
  double quadratureMv() const override {
    // Uses channel 0 as conductivity() does for the string's own dipole: in one string both get
    // the same draw, scaled by their own sigma.
    return 150.0 + 300.0 * pipe(x_, 1.5) + noise(seed_, index_, 0, 3.0);
  }
  double inphaseMv() const override {
    return 40.0 + 250.0 * pipe(x_, 1.5) + noise(seed_, index_, 1, 1.5);
  }
  double thickness() const override {
    return 1.5 + 1.2 * pipe(x_, 2.0) + noise(seed_, index_, 0, 0.02);
  }
  double thicknessInphase() const override {
    return 250.0 - 100.0 * pipe(x_, 2.0) + noise(seed_, index_, 1, 2.0);
  }

 private:
  double x_;
  uint64_t seed_;
  int64_t index_;
  char dipole_;
};

char defaultDipole() {
  return 'V';
}
char defaultComponent(const MeterModel& m) {
  return m.layout == StringLayout::Vx42 ? 'B' : 'C';
}

bool parseDouble(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  // The whole text must be a number: "12m" stops at the "m" and is refused, and so is an empty
  // text.
  return !s.empty() && end && *end == 0;
}

}  // namespace

// The options depend on what the model's strings can carry. Parsing and --help both take their
// rules from here, so an option added here reaches both.
std::vector<OptionRule<MeterOptions>> meterOptionRules(const MeterModel& m) {
  using Rule = OptionRule<MeterOptions>;
  // Captures nothing and is copied into the rules below, which outlive this call; a reference to
  // it would dangle.
  auto fail = [](std::string* error, const char* why) {
    if (error) *error = why;
    return false;
  };
  const StringLayout l = m.layout;
  const bool vx42 = l == StringLayout::Vx42;
  std::vector<Rule> rules;
  rules.push_back({"autowheel", "autowheel",
                   "the survey wheel ticks at walking pace from the start",
                   [](const std::string&, MeterOptions* o, std::string*) {
                     o->autowheel = true;
                     return true;
                   }});
  // Layouts not named here get no dipole option, so their meters keep the constructor's default.
  if (vx42 || l == StringLayout::Vx57B || l == StringLayout::Vx57 || l == StringLayout::Vx46)
    rules.push_back({"dipole", "dipole=V|H|both", "the dipole of the strings (both: alternately)",
                     [fail](const std::string& v, MeterOptions* o, std::string* error) {
                       if (v == "V" || v == "v")
                         o->dipole = 'V';
                       else if (v == "H" || v == "h")
                         o->dipole = 'H';
                       else if (v == "both")
                         o->dipole = 'B';
                       else
                         return fail(error, "dipole takes V, H or both");
                       return true;
                     }});
  if (vx42)
    rules.push_back({"component", "component=both|inph", "what the strings carry",
                     [fail](const std::string& v, MeterOptions* o, std::string* error) {
                       if (v == "both")
                         o->component = 'B';
                       else if (v == "inph")
                         o->component = 'I';
                       else
                         return fail(error, "component takes both or inph");
                       return true;
                     }});
  else if (l == StringLayout::Vx57D || l == StringLayout::Vx57)
    rules.push_back({"component", "component=cond|inph|both",
                     "what the strings carry (both: alternately)",
                     [fail](const std::string& v, MeterOptions* o, std::string* error) {
                       if (v == "both")
                         o->component = 'B';
                       else if (v == "inph")
                         o->component = 'I';
                       else if (v == "cond")
                         o->component = 'C';
                       else
                         return fail(error, "component takes cond, inph or both");
                       return true;
                     }});
  if (l == StringLayout::Vx46)
    rules.push_back({"sep", "sep=10|20|40|all", "the coil separation (all: in turn)",
                     [fail](const std::string& v, MeterOptions* o, std::string* error) {
                       if (v == "10" || v == "20" || v == "40")
                         o->separation = std::atoi(v.c_str());
                       else if (v == "all")
                         o->separation = -1;
                       else
                         return fail(error, "sep takes 10, 20, 40 or all");
                       return true;
                     }});
  rules.push_back({"wheelinc", "wheelinc=M", "metres a survey-wheel tick (default 0.2)",
                   [fail](const std::string& v, MeterOptions* o, std::string* error) {
                     double metres = 0.0;
                     // Written as a negated range so that NaN, which strtod accepts, fails it; the
                     // upper bound keeps infinity out.
                     if (!parseDouble(v, &metres) || !(metres > 0.0 && metres <= 100.0))
                       return fail(error, "wheelinc takes metres above 0");
                     o->wheelStepM = metres;
                     return true;
                   }});
  rules.push_back({"seed", "seed=N", "the noise of the survey (a whole number)",
                   [fail](const std::string& v, MeterOptions* o, std::string* error) {
                     char* end = nullptr;
                     o->seed = std::strtoull(v.c_str(), &end, 10);
                     if (v.empty() || *end) return fail(error, "seed takes a whole number");
                     return true;
                   }});
  rules.push_back({"garble", "garble=N", "every Nth string goes out as line noise",
                   [fail](const std::string& v, MeterOptions* o, std::string* error) {
                     o->garble = std::atoi(v.c_str());
                     if (o->garble < 1) return fail(error, "garble takes a whole number above 0");
                     return true;
                   }});
  rules.push_back({"cut", "cut=FROM-UNTIL", "the cable is pulled from FROM until UNTIL seconds",
                   [fail](const std::string& v, MeterOptions* o, std::string* error) {
                     double from = 0.0, until = 0.0;
                     const size_t dash = v.find('-');
                     // The first dash divides the two times, so a negative FROM leaves an empty
                     // first half and is refused. "10-20.5" gives 10000 and 20500 ms.
                     if (dash == std::string::npos || !parseDouble(v.substr(0, dash), &from) ||
                         !parseDouble(v.substr(dash + 1), &until) || !(from >= 0.0 && until > from))
                       return fail(error, "cut takes FROM-UNTIL in seconds");
                     o->cutFromMs = std::llround(from * 1000.0);
                     o->cutUntilMs = std::llround(until * 1000.0);
                     return true;
                   }});
  return rules;
}

// Options start from their defaults on each call. When a token is refused, those before it may
// already be in o, so its contents count only if this returns true. Choices left at zero are
// filled in by the constructor.
bool parseMeterOptions(const std::string& endpointText, MeterOptions* o, std::string* error,
                       const MeterModel& m) {
  std::vector<EndpointToken> tokens;
  if (!splitEndpoint(endpointText, "sim:meter", &tokens, nullptr)) {
    if (error) *error = "not a simulated meter: " + endpointText;
    return false;
  }
  *o = MeterOptions{};
  const auto rules = meterOptionRules(m);
  for (const EndpointToken& t : tokens)
    if (!takeToken(t, rules, o, error, "the meter of this build")) return false;
  return true;
}

pc::EndpointKindHelp meterHelp(const MeterModel& m) {
  return {"sim:meter[:OPTION...]",
          std::string("the built-in simulated ") + m.name + ", ten reading strings a second",
          optionHelp(meterOptionRules(m))};
}

// Keeps a pointer to the model, which must therefore outlive the meter. Choices left open are
// settled here once, so the methods below need no fallback of their own.
SimulatedMeter::SimulatedMeter(MeterOptions options, std::string endpointText,
                               const MeterModel& model)
    : model_(&model), opt_(options), text_(std::move(endpointText)) {
  if (!opt_.dipole) opt_.dipole = defaultDipole();
  if (!opt_.component) opt_.component = defaultComponent(model);
  if (!opt_.separation) opt_.separation = 10;
  if (!(opt_.wheelStepM > 0.0)) opt_.wheelStepM = 0.2;
  if (opt_.autowheel) autoRuns_.push_back({0, kForever});
  g_live = this;
  // The controls look g_live up when they are used rather than holding this meter, so they do
  // nothing once it is gone.
  pc::registerControl({"trigger", "pull the simulated meter's trigger", [] {
                         if (g_live) g_live->pullTrigger();
                       }});
  pc::registerControl({"marker", "set the simulated meter's marker", [] {
                         if (g_live) g_live->pulseMarker();
                       }});
  pc::registerControl({"wheel", "one tick of the survey wheel", [] {
                         if (g_live) g_live->wheelTick();
                       }});
  pc::registerControl({"autowheel", "survey wheel ticking at walking pace, on or off", [] {
                         if (g_live) g_live->setAutoWheel(!g_live->autoWheel());
                       }});
}

SimulatedMeter::~SimulatedMeter() {
  if (g_live == this) g_live = nullptr;
}

std::string SimulatedMeter::describe() const {
  return text_;
}

// Time ------------------------------------------------------------------------

int64_t SimulatedMeter::now() const {
  // A caller may have handed in a time later than the clock shows; the later of the two wins.
  return std::max(seenMs_, pc::backend().nowMs());
}

void SimulatedMeter::see(int64_t nowMs) const {
  seenMs_ = std::max(seenMs_, nowMs);
}

// The moment a byte has come in whole, hence byte + 1; ten bits go to a byte. Multiplying before
// dividing keeps the rounding from adding up along the string: at 9600 baud the third byte would
// be due after 3125 us, not three times 1041.
int64_t SimulatedMeter::byteDueUs(int64_t index, size_t byte) {
  return index * kStringPeriodMs * 1000 + static_cast<int64_t>(byte + 1) * 10000000 / kBaud;
}

// Puts the cursor on the first byte still to come after ms, as a port opened in mid-string hears
// only the rest of it. The length counts CR and LF; if all bytes have passed, the next string is
// taken. Clearing wireIndex_ makes read() compose the string anew.
void SimulatedMeter::place(int64_t ms) {
  const size_t len = static_cast<size_t>(model_->stringLength) + 2;
  int64_t k = ms / kStringPeriodMs;
  size_t j = 0;
  while (j < len && byteDueUs(k, j) <= ms * 1000) ++j;
  if (j == len) {
    ++k;
    j = 0;
  }
  curIndex_ = k;
  curByte_ = j;
  wireIndex_ = -1;
}

// The line --------------------------------------------------------------------

void SimulatedMeter::open(const pc::LineSettings& line) {
  open_ = true;
  speedOk_ = line.baud == kBaud;
  tx_.setBaud(line.baud);
  place(now());
}

// Any speed is taken by the port; at another speed than its own the meter's
// strings are not heard.
bool SimulatedMeter::setLine(const pc::LineSettings& line) {
  const bool ok = line.baud == kBaud;
  // Only a change from a wrong speed to the right one moves the cursor. Setting the right speed
  // again must not drop bytes that are due but unread.
  if (ok && !speedOk_) place(now());
  speedOk_ = ok;
  tx_.setBaud(line.baud);
  return true;
}

void SimulatedMeter::close() {
  open_ = false;
}

// What is written has no effect on the meter; only the time the bytes take to go out is modelled.
size_t SimulatedMeter::write(const uint8_t*, size_t n, int64_t nowMs) {
  see(nowMs);
  return tx_.take(n, nowMs);
}

// Makes the bytes of one string. With whole false the receiver joined in mid-string, and the
// string is not listed in sent_.
void SimulatedMeter::enterString(int64_t index, bool whole) {
  SentReading r = compose(index);
  // With garble=5 the strings 4, 9, 14 and so on are noise, so the first is always good unless N
  // is 1.
  if (opt_.garble > 0 && index % opt_.garble == opt_.garble - 1) {
    // Line noise of the string's length: never a terminator, never a "T".
    for (size_t i = 0; i < r.text.size(); ++i) {
      // Gives 33 to 254, which leaves out CR, LF and the space; the length stays as it was, so the
      // byte times still hold.
      auto c = static_cast<unsigned char>(uniform(opt_.seed, index, 9, static_cast<int>(i)) * 222);
      r.text[i] = static_cast<char>(c + 33 == 'T' ? 'U' : c + 33);
    }
  }
  wire_ = r.text + "\r\n";
  wireIndex_ = index;
  if (!whole) return;
  sent_.push_back(std::move(r));
  if (sent_.size() > kSentKept) sent_.pop_front();
  // Trigger and marker spans that ended before this string matter no more.
  const int64_t start = index * kStringPeriodMs;
  // Strings are entered in rising order, so bit6At() is not asked about an earlier start again. A
  // trigger still held ends at kForever and stays.
  std::erase_if(bit6_, [&](const Span& s) { return s.second <= start; });
}

size_t SimulatedMeter::read(uint8_t* buf, size_t n, int64_t nowMs) {
  see(nowMs);
  // Before the return below, so the operator walks on while the port is closed or at a wrong
  // speed.
  walk_->follow(nowMs);
  if (!open_ || !speedOk_) return 0;
  const int64_t oldest = nowMs / kStringPeriodMs - kBacklogStrings;
  if (curIndex_ < oldest) {
    // Old strings are skipped without being composed, and the cursor lands on a string's first
    // byte, so the receiver starts again with a whole one.
    curIndex_ = oldest;
    curByte_ = 0;
  }
  const int64_t nowUs = nowMs * 1000;
  size_t got = 0;
  while (got < n && byteDueUs(curIndex_, curByte_) <= nowUs) {
    // Composed late, when its first byte is fetched, but with the state at the string's start, so
    // the reader's pace does not change the position or the bit.
    if (wireIndex_ != curIndex_) enterString(curIndex_, curByte_ == 0);
    const int64_t dueMs = byteDueUs(curIndex_, curByte_) / 1000;
    const bool pulled = dueMs >= opt_.cutFromMs && dueMs < opt_.cutUntilMs;
    const auto byte = static_cast<uint8_t>(wire_[curByte_++]);
    // A byte sent while the cable is out is lost, not delayed: the cursor has already passed it.
    // With cut=3-5 the bytes due from 3000 to 4999 ms are missing, though sent_ still lists their
    // strings.
    if (!pulled) buf[got++] = byte;
    if (curByte_ == wire_.size()) {
      ++curIndex_;
      curByte_ = 0;
    }
  }
  return got;
}

int64_t SimulatedMeter::nextEventMs(int64_t nowMs) const {
  see(nowMs);
  // Asked whenever the program waits: the operator moves on as soon as the
  // logger has counted a reading, not only when the next string starts.
  walk_->follow(nowMs);
  if (!open_) return -1;
  // The earliest of three events is returned: a DSR edge, progress of the program's own sending,
  // or a string come whole. A negative value means none.
  int64_t next = nextDsrChangeMs(nowMs);
  const int64_t out = tx_.nextEventMs(nowMs);
  if (out >= 0 && (next < 0 || out < next)) next = out;
  if (speedOk_) {
    // The machine is woken when a string has come whole (its CR), not at
    // every byte: the bytes before it wait in the line, as a UART's do, and
    // are read at once with it. The LF after it comes with the next one.
    const size_t cr = static_cast<size_t>(model_->stringLength);
    // Once the CR has been read, only the LF is left of this string, so the wait is for the next
    // string's CR.
    const int64_t index = curByte_ <= cr ? curIndex_ : curIndex_ + 1;
    // Rounded up to a whole millisecond: a CR due at 100.2 ms is reported as 101, since a read at
    // 100 would not find it yet.
    const int64_t dueMs = (byteDueUs(index, cr) + 999) / 1000;
    // Bytes already due wait for the receiver; report a moment ahead so
    // that a machine which is not reading still moves on.
    const int64_t stringMs = std::max(dueMs, nowMs + 1);
    if (next < 0 || stringMs < next) next = stringMs;
  }
  return next;
}

// Trigger, marker, wheel ------------------------------------------------------

void SimulatedMeter::pressTrigger() {
  bit6_.push_back({now(), kForever});
}

void SimulatedMeter::releaseTrigger() {
  const int64_t t = now();
  // Ends spans still held open and leaves those of pullTrigger(), which carry their own end.
  for (auto& s : bit6_)
    if (s.second == kForever) s.second = std::max(t, s.first);
}

void SimulatedMeter::pullTrigger(int64_t holdMs) {
  const int64_t t = now();
  bit6_.push_back({t, t + holdMs});
}

void SimulatedMeter::pulseMarker(int64_t holdMs) {
  // The marker and the trigger set the same status bit, so a string cannot tell them apart.
  pullTrigger(holdMs);
}

void SimulatedMeter::wheelTick() {
  ticks_.push_back(now());
}

void SimulatedMeter::setAutoWheel(bool on) {
  const int64_t t = now();
  // Without this a second "on" would open another run and count ticks twice, and "off" would move
  // the end of a run already closed.
  if (on == autoWheel()) return;
  if (on)
    autoRuns_.push_back({t, kForever});
  else
    autoRuns_.back().second = t;
}

bool SimulatedMeter::bit6At(int64_t ms) const {
  // The end is not part of a span: one from 100 to 300 covers a string starting at 100 but not one
  // at 300.
  for (const auto& s : bit6_)
    if (s.first <= ms && ms < s.second) return true;
  return false;
}

int64_t SimulatedMeter::autoPeriodMs() const {
  // At least 1 ms, as the methods below divide by it. A step of 0.2 m at 1 m/s would give 200 ms.
  return std::max<int64_t>(1, std::llround(opt_.wheelStepM / kWalkingPace * 1000.0));
}

int SimulatedMeter::wheelTicksAt(int64_t ms) const {
  int n = static_cast<int>(
      std::count_if(ticks_.begin(), ticks_.end(), [&](int64_t t) { return t <= ms; }));
  const int64_t p = autoPeriodMs();
  for (const auto& [from, until] : autoRuns_) {
    // A run ticks one period after its start and then every period, strictly before its end. With
    // from 0 and a period of 200, at 650 ms there are 3 ticks; if the run ended at 600 there are
    // 2, as the one at 600 does not come.
    const int64_t last = std::min(ms, until - 1);
    if (last >= from + p) n += static_cast<int>((last - from) / p);
  }
  return n;
}

bool SimulatedMeter::pulseAt(int64_t ms) const {
  for (int64_t t : ticks_)
    if (t <= ms && ms < t + kWheelPulseMs) return true;
  const int64_t p = autoPeriodMs();
  for (const auto& [from, until] : autoRuns_) {
    if (ms < from + p) continue;
    // The latest tick at or before ms, 600 for 650 with a period of 200. If it came before the run
    // ended, its pulse lasts its full length even past that end.
    const int64_t tick = from + (ms - from) / p * p;
    if (tick < until && ms < tick + kWheelPulseMs) return true;
  }
  return false;
}

// The next moment strictly after ms at which a pulse starts or ends, or -1. Times at or before ms
// are turned away by offer(), so a caller woken at an edge is not given the same one again.
int64_t SimulatedMeter::nextDsrChangeMs(int64_t ms) const {
  int64_t best = -1;
  auto offer = [&](int64_t t) {
    if (t > ms && (best < 0 || t < best)) best = t;
  };
  for (int64_t t : ticks_) {
    offer(t);
    offer(t + kWheelPulseMs);
  }
  const int64_t p = autoPeriodMs();
  for (const auto& [from, until] : autoRuns_) {
    // Starts at the tick already past, since the end of its pulse may still lie ahead, and goes on
    // to the one after. At 650 ms with a period of 200 these are the ticks at 600 and 800.
    const int64_t n = ms < from + p ? 1 : (ms - from) / p;
    for (int64_t k = n; k <= n + 1; ++k) {
      const int64_t tick = from + k * p;
      if (tick >= until) break;
      offer(tick);
      offer(tick + kWheelPulseMs);
    }
  }
  return best;
}

bool SimulatedMeter::dsr(int64_t nowMs) {
  see(nowMs);
  return pulseAt(nowMs);
}

double SimulatedMeter::distanceAt(int64_t ms) const {
  return walk_->at(ms).along();
}

// The strings -----------------------------------------------------------------

const SentReading* SimulatedMeter::findSent(const std::string& text) const {
  // Only the first 12 characters are compared. The search runs from the newest string back, so of
  // several alike the latest is found. The pointer holds until that string falls off the front of
  // sent_.
  const std::string key = text.substr(0, 12);
  for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
    if (it->text.substr(0, 12) == key) return &*it;
  return nullptr;
}

SentReading SimulatedMeter::compose(int64_t index) const {
  SentReading r;
  r.index = index;
  r.startMs = index * kStringPeriodMs;
  // The position is that of the string's start, not of its reading; read() has moved the walk on
  // to the present before this is asked.
  const GroundPoint where = walk_->at(r.startMs);
  const double x = where.along();
  r.eastM = where.east;
  r.northM = where.north;
  r.distanceM = x;
  const MeterModel& m = *model_;
  r.bit6 = m.hasStatus && bit6At(r.startMs);

  // What this string shows when the meter alternates.
  const int nd = opt_.dipole == 'B' ? 2 : 1;
  const int nc = opt_.component == 'B' && m.componentsAlternate ? 2 : 1;
  // The string's number alone picks its place in the cycle, so skipped strings do not shift it.
  // Both dipoles and both components give a cycle of four: V with C, H with C, V with I, H with I.
  // With all separations it is six: V and H at 10, then at 20, then at 40.
  const int64_t combo = index % (m.separations && opt_.separation < 0 ? nd * 3 : nd * nc);
  StringRequest q;
  q.bit6 = r.bit6;
  q.dipole = opt_.dipole == 'B' ? (combo % 2 ? 'H' : 'V') : opt_.dipole;
  q.component = nc == 2 ? (combo / nd == 0 ? 'C' : 'I') : opt_.component;
  q.separationM = opt_.separation < 0 ? 10 << (combo / nd) : opt_.separation;  // 10, 20, 40

  // The noise is told this string's dipole, so that its readings use channels 0 and 1 whichever
  // dipole is on.
  const ComposedString s =
      layoutEntry(m.layout).compose(m, q, SurveyAt(x, opt_.seed, index, q.dipole));
  r.text = s.text;
  // Taken from the composed string, not from the request, so the record tells what the layout
  // reports having put in it.
  r.dipole = s.dipole;
  r.component = s.component;
  r.separationM = s.separationM;
  for (int i = 0; i < 2; ++i) {
    r.has[i] = s.has[i];
    r.value[i] = s.value[i];
    r.resolution[i] = s.resolution[i];
  }
  return r;
}

}  // namespace sim
