// Arbitrary bytes from the GPS receiver, through the reader the logging loop
// calls, on a clock that jumps to the next byte or deadline: bytes gathered
// across reads as they arrive in pieces over time, sentences cut where they
// end, overrun or stall, their columns shown, the port opened again after a
// long silence, and, while recording, every GGA sentence stored as a GPS
// group. What the data file then holds reads back as whole GPS groups of
// sentences that came in, each at most as long as a sentence is kept.
//
// Input: a flag byte (bit 0 recording, bits 1-2 the line's speed, bit 3 a
// start 2 s before midnight, where the BIOS tick count restarts), then the
// receiver's bytes, where a byte 0xFF and the one after it are a pause of
// that many times 10 ms (the longest, 2.55 s, outlasts the silence after
// which a sentence is given up).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/datafile_state.h"
#include "core/gps_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/port_binding.h"
#include "core/state.h"
#include "datafile/data_file.h"
#include "fuzz_input.h"
#include "gps/nmea.h"
#include "platform/machine/clock.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"
#include "platform/machine/serial.h"
#include "records/record_reader.h"
#include "stepping_clock.h"

namespace {

constexpr int kGpsPort = 1;
// The speeds a receiver is set to (the GPS port's speed settings).
constexpr int16_t kSpeedSetting[4] = {4 /* 19200 */, 3 /* 9600 */, 2 /* 4800 */, 4};
constexpr int kBaud[5] = {1200, 2400, 4800, 9600, 19200};
constexpr int64_t kPaceMs = 10;  // the port buffer holds far more than 10 ms of bytes

// The receiver's end of the line: each byte arrives at its own time, and
// one that arrives while the port is closed is missed, as on a real line.
class Receiver : public pc::SerialEndpoint {
 public:
  void add(int64_t atUs, const std::string& bytes, int64_t byteUs) {
    for (unsigned char b : bytes) {
      bytes_.push_back({atUs, b});
      atUs += byteUs;
    }
  }
  void open(const pc::LineSettings&) override { missUntil(pc::backend().nowMs()); }
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override {
    size_t got = 0;
    while (got < n && next_ < bytes_.size() && bytes_[next_].atUs <= nowMs * 1000)
      buf[got++] = bytes_[next_++].value;
    return got;
  }
  size_t write(const uint8_t*, size_t n, int64_t) override { return n; }
  bool dsr(int64_t) override { return false; }
  int64_t nextEventMs(int64_t) const override {
    return next_ < bytes_.size() ? (bytes_[next_].atUs + 999) / 1000 : -1;
  }
  std::string describe() const override { return "fuzzed receiver"; }

 private:
  void missUntil(int64_t nowMs) {
    while (next_ < bytes_.size() && bytes_[next_].atUs <= nowMs * 1000) ++next_;
  }
  struct Byte {
    int64_t atUs;
    uint8_t value;
  };
  std::vector<Byte> bytes_;
  size_t next_ = 0;
};

// Through a silence the watch acts only where the silence, or the time since
// the port was opened, passes one of its limits: the ticks until the first
// of those (at least one).
long ticksUntilTheWatchActs() {
  const long now = pc::biostime(0, 0);
  const long quiet = gpsTicksSince(gps.lastByte, now);
  const long sinceOpen = gpsTicksSince(gps.lastOpen, now);
  long next = 0;
  for (long left :
       {kGpsQuietTicks + 1 - quiet, kGpsReopenTicks + 1 - quiet, kGpsReopenTicks + 1 - sinceOpen})
    if (left > 0 && (next == 0 || left < next)) next = left;
  return next > 0 ? next : 1;
}

SteppingClock& machineClock() {
  static SteppingClock clock;
  static const bool set = [] {
    pc::setBackend(&clock);
    return true;
  }();
  (void)set;
  return clock;
}

std::string fileBytes(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  const bool recording = flags & 1;

  constexpr int64_t kDayMs = 86400000;
  machineClock().restart(flags & 8 ? kDayMs - 2000 : kDayMs / 2);
  pc::resetMachine();
  resetState();
  pc::setWorkingDirectory(fuzzScratchDir());
  auto line = std::make_unique<Receiver>();
  Receiver* receiver = line.get();
  pc::bindPort(kGpsPort, std::move(line));

  cfg.stategps = 1;
  cfg.portTypeGps = kGpsPort;
  cfg.baudgps = kSpeedSetting[(flags >> 1) & 3];
  const int64_t byteUs = pc::byteTimeUs(kBaud[cfg.baudgps]);
  std::string all;
  int64_t atUs = 100 * 1000;
  while (!in.empty()) {
    int pause = 0;
    const std::string piece = in.piece(&pause);
    receiver->add(atUs, piece, byteUs);
    all += piece;
    atUs += static_cast<int64_t>(piece.size()) * byteUs + pause * 10 * 1000;
  }
  const int64_t end = atUs / 1000 + 2000;

  // The logging loop's part: the reader while bytes wait, else the watch
  // of a silent receiver. The next pass comes at the loop's pace while
  // bytes are due, and through a silence at the next tick where the watch
  // can act.
  openClosePortGps(1);
  const LoggingState state = recording ? kRecording : kMonitoring;
  if (recording) {
    std::strcpy(dat.datafile, "FUZZ.R57");
    FUZZ_CHECK(openDataFileForRun());
  }
  startgps();
  bool refused = false;
  while (pc::backend().nowMs() < end) {
    if (pc::BytesInReceiveBuffer(cfg.portTypeGps) > 0) {
      if (readgps(state) < 0) refused = true;
    } else {
      watchgps(state);
      const int64_t now = pc::backend().nowMs();
      const int64_t watch = now + pc::ticksToMs(ticksUntilTheWatchActs());
      const int64_t byte = pc::nextDeviceEventMs();
      pc::waitUntil(byte >= 0 && byte < watch ? std::max(byte, now + kPaceMs) : watch);
    }
  }
  FUZZ_CHECK(closeDataFile());
  openClosePortGps(0);
  pc::unbindAllPorts();
  FUZZ_CHECK(!refused);
  if (!recording) return 0;

  const std::string file = fileBytes(fuzzScratchDir() + "/FUZZ.R57");
  BufferSource source(file.data(), file.size());
  RecordReader reader(source);
  Item item;
  while (reader.next(item)) {
    FUZZ_CHECK(item.kind == ItemKind::Gps);
    const std::string& s = item.gps.sentence;
    FUZZ_CHECK(!s.empty() && s[0] == '$');
    FUZZ_CHECK(s.size() <= static_cast<size_t>(kGpsSentenceMax));
    FUZZ_CHECK(s.find('\n') == std::string::npos);
    FUZZ_CHECK(s.find("GGA") != std::string::npos);
    FUZZ_CHECK(all.find(s) != std::string::npos);
  }
  return 0;
}
