#include "sim/gps_receiver.h"

#include <algorithm>
#include <cstdlib>

#include "platform/machine/machine.h"
#include "sim/endpoint_options.h"
#include "sim/gps_walk.h"
#include "sim/nmea_capture.h"

namespace sim {

namespace {
// Ten bits a byte, rounded up so that no byte comes early: 9600 baud gives 1042 us, which also
// stands in for a speed of zero or less.
int64_t byteTimeUs(int baud) {
  return baud > 0 ? (10'000'000 + baud - 1) / baud : 1042;
}
}  // namespace

namespace {
const std::vector<OptionRule<GpsOptions>>& gpsOptionRules() {
  static const std::vector<OptionRule<GpsOptions>> rules = {
      {"baud", "baud=N", "the receiver's own speed; a port set otherwise hears noise",
       [](const std::string& v, GpsOptions* o, std::string* error) {
         char* end = nullptr;
         const long b = std::strtol(v.c_str(), &end, 10);
         // The whole text must be the number; one too big for a long comes back as the largest
         // long and fails the range test.
         if (v.empty() || *end || b < 110 || b > 115200) {
           if (error) *error = "baud takes a line speed";
           return false;
         }
         o->baud = static_cast<int>(b);
         return true;
       }},
      {"nofix", "nofix", "the walking receiver starts without a fix",
       [](const std::string&, GpsOptions* o, std::string*) {
         o->fix = false;
         return true;
       }},
  };
  return rules;
}
}  // namespace

bool parseGpsOptions(const std::string& endpointText, GpsOptions* o, std::string* error) {
  std::vector<EndpointToken> tokens;
  if (!splitEndpoint(endpointText, "sim:gps", &tokens, nullptr)) {
    if (error) *error = "not a simulated GPS receiver: " + endpointText;
    return false;
  }
  *o = GpsOptions{};
  for (const EndpointToken& t : tokens) {
    const auto& rules = gpsOptionRules();
    // A token counts as an option only when its form fits too: "nofix=1" or a bare "baud" is taken
    // for a file name.
    const bool option = std::any_of(rules.begin(), rules.end(), [&](const auto& s) {
      return t.key == s.key && s.flag() != t.hasValue;
    });
    if (option) {
      if (!takeToken(t, rules, o, error, "the GPS receiver")) return false;
      continue;
    }
    // The rest is the capture's file name, colons and all.
    o->capture = endpointText.substr(t.at);
    if (o->capture.empty()) {
      if (error) *error = "a capture file name is missing";
      return false;
    }
    // Later tokens are pieces of this same name: "sim:gps:nofix:C:/a.txt" plays "C:/a.txt".
    break;
  }
  return true;
}

pc::EndpointKindHelp gpsHelp() {
  return {"sim:gps[:OPTION...][:FILE]",
          "the built-in simulated GPS receiver: GGA, GSA and RMC once a second, carried with the "
          "simulated meter along the survey, or playing the capture FILE",
          optionHelp(gpsOptionRules())};
}

std::unique_ptr<pc::SerialEndpoint> makeGpsReceiver(const std::string& endpointText,
                                                    std::string* error) {
  GpsOptions o;
  if (!parseGpsOptions(endpointText, &o, error)) return nullptr;
  std::unique_ptr<NmeaSource> source;
  if (o.capture.empty()) {
    source = std::make_unique<GpsWalk>(o.fix);
  } else {
    auto capture = std::make_unique<NmeaCapture>();
    if (!capture->load(o.capture, error)) return nullptr;
    source = std::move(capture);
  }
  return std::make_unique<GpsReceiver>(std::move(source), endpointText, o.baud);
}

GpsReceiver::GpsReceiver(std::unique_ptr<NmeaSource> source, std::string endpointText, int ownBaud)
    : source_(std::move(source)), text_(std::move(endpointText)), ownBaud_(ownBaud) {}

bool GpsReceiver::setLine(const pc::LineSettings& line) {
  byteUs_ = byteTimeUs(line.baud);
  heard_ = ownBaud_ == 0 || ownBaud_ == line.baud;
  return true;
}

void GpsReceiver::open(const pc::LineSettings& line) {
  // The byte time must be set before skipTo() works out which bytes are past.
  setLine(line);
  open_ = true;
  skipTo(pc::backend().nowMs());
}

void GpsReceiver::close() {
  open_ = false;
}

// Lays the sentences out as wire bytes, emptying e. The end time is reckoned from wireStartUs_, so
// enterEpoch() must set that first; a burst without sentences ends where it starts.
void GpsReceiver::fill(NmeaEpoch& e) {
  wire_.clear();
  starts_.clear();
  texts_ = std::move(e.sentences);
  for (const std::string& s : texts_) {
    starts_.push_back(wire_.size());
    wire_ += s + "\r\n";
  }
  lastEndUs_ = wire_.empty() ? wireStartUs_ : dueUs(wire_.size() - 1);
}

bool GpsReceiver::enterEpoch() {
  NmeaEpoch e;
  for (;;) {
    if (ended_ || !source_->epoch(nextEpoch_, e)) {
      ended_ = true;
      return false;
    }
    epochIndex_ = nextEpoch_++;
    // A burst that runs late pushes the next one back, as a real line does;
    // one that the next would overtake before the line is free is dropped,
    // as a receiver drops what its line cannot carry, rather than send ever
    // older positions.
    const int64_t periodMs = lastStartMs_ >= 0 ? e.startMs - lastStartMs_ : 0;
    lastStartMs_ = e.startMs;
    if (periodMs <= 0 || lastEndUs_ <= (e.startMs + periodMs) * 1000) break;
  }
  wireStartUs_ = std::max(e.startMs * 1000, lastEndUs_);
  fill(e);
  byte_ = 0;
  ahead_ = true;
  return true;
}

// Replaces what the burst says but keeps its start time; when the source gives nothing, the burst
// made earlier stays.
void GpsReceiver::remake() {
  ahead_ = false;
  NmeaEpoch e;
  if (source_->epoch(epochIndex_, e)) fill(e);
}

// The port was closed: what went out meanwhile was not heard.
void GpsReceiver::skipTo(int64_t nowMs) {
  // Bursts wholly past are still made, since the source is asked in order; of the one under way,
  // byte_ passes what is already due, and those bytes are not listed in sent_.
  const int64_t nowUs = nowMs * 1000;
  for (;;) {
    if (byte_ >= wire_.size() && !enterEpoch()) return;
    if (wire_.empty()) continue;
    if (lastEndUs_ > nowUs) break;
    byte_ = wire_.size();
  }
  while (byte_ < wire_.size() && dueUs(byte_) <= nowUs) ++byte_;
}

// At a speed other than its own the port hears something, but not this.
uint8_t GpsReceiver::onLine(uint8_t b, size_t byte) const {
  // The noise depends just on the byte and its place, so that runs repeat: '$' as byte 0 becomes
  // 0xB5.
  if (heard_) return b;
  return static_cast<uint8_t>((b * 37 + byte * 11 + 0x81) & 0xFF);
}

size_t GpsReceiver::read(uint8_t* buf, size_t n, int64_t nowMs) {
  if (!open_) return 0;
  const int64_t nowUs = nowMs * 1000;
  size_t got = 0;
  while (got < n) {
    if (byte_ >= wire_.size() && !enterEpoch()) break;
    if (wire_.empty()) continue;
    if (dueUs(byte_) > nowUs) break;
    if (ahead_ && byte_ == 0) {
      remake();
      if (wire_.empty()) continue;
    }
    auto start = std::find(starts_.begin(), starts_.end(), byte_);
    if (start != starts_.end() && heard_) {
      const size_t k = static_cast<size_t>(start - starts_.begin());
      SentSentence s;
      s.epoch = epochIndex_;
      s.startMs = dueUs(byte_) / 1000;
      // CR and LF follow the text, so the line feed lies text size + 1 bytes after the first byte.
      s.endMs = dueUs(byte_ + texts_[k].size() + 1) / 1000;
      s.text = texts_[k];
      sent_.push_back(std::move(s));
      if (sent_.size() > kSentKept) sent_.pop_front();
    }
    buf[got++] = onLine(static_cast<uint8_t>(wire_[byte_]), byte_);
    ++byte_;
  }
  return got;
}

size_t GpsReceiver::write(const uint8_t* buf, size_t n, int64_t) {
  if (buf && n) commands_.append(reinterpret_cast<const char*>(buf), n);
  return n;
}

int64_t GpsReceiver::nextEventMs(int64_t nowMs) const {
  if (!open_) return -1;
  int64_t dueMs;
  if (byte_ < wire_.size()) {
    // Rounded up, as read() at 1 ms would find a byte due at 1042 us not yet there.
    dueMs = (dueUs(byte_) + 999) / 1000;
  } else if (!ended_) {
    // The next epoch is made when it is due; until then the line is quiet.
    // Its start is not known without making it: look again shortly.
    dueMs = std::max((lastEndUs_ + 999) / 1000, nowMs + 50);
  } else {
    return -1;
  }
  // Bytes already due wait for the program; report a moment ahead so that a
  // machine that is not reading still moves on.
  return std::max(dueMs, nowMs + 1);
}

}  // namespace sim
