// Arbitrary bytes from the GPS receiver, through the reader the logging loop
// calls: bytes gathered across reads as they arrive in pieces over time,
// sentences cut where they end or overrun, their columns shown, and, while
// recording, every GGA sentence stored as a GPS group. What the data file
// then holds reads back as whole GPS groups of sentences that came in.
//
// Input: a flag byte (bit 0 recording), then the receiver's bytes, where a
// byte 0xFF and the one after it are a pause of that many times 4 ms.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/datafile_state.h"
#include "core/gps_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/port_binding.h"
#include "fuzz_input.h"
#include "gps/nmea.h"
#include "platform/machine/clock.h"
#include "platform/machine/files.h"
#include "platform/machine/machine.h"
#include "platform/machine/serial.h"
#include "records/record_reader.h"
#include "scripted_line.h"
#include "sim_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const bool recording = in.byte() & 1;
  SimMachine m;
  auto* line = m.attach(1, std::make_unique<ScriptedLine>("gps"));
  std::string all;
  int64_t at = 100;
  while (!in.empty()) {
    int pause = 0;
    const std::string piece = in.piece(&pause);
    line->sendAt(at, piece);
    all += piece;
    at += static_cast<int64_t>(piece.size()) + pause * 4;  // a byte is 0.5 ms at 19200 baud
  }
  const int64_t end = at + 2000;
  bool refused = false;
  m.start([&] {
    cfg.stategps = 1;
    cfg.portTypeGps = 1;
    cfg.baudgps = 4;  // 19200: the pieces are not slowed by the line
    openClosePortGps(1);
    const LoggingState state = recording ? kRecording : kMonitoring;
    if (recording) dat.fileptr = pc::fopen("FUZZ.R57", "w+b");
    startgps();
    while (pc::backend().nowMs() < end) {
      if (pc::BytesInReceiveBuffer(cfg.portTypeGps) > 0) {
        if (readgps(state) < 0) refused = true;
      } else {
        watchgps(state);
        pc::delay(10);  // the port buffer holds far more than 10 ms of bytes
      }
    }
    if (dat.fileptr) pc::fclose(dat.fileptr);
    dat.fileptr = nullptr;
    openClosePortGps(0);
  });
  FUZZ_CHECK(m.waitForEnd(end + 5000));
  FUZZ_CHECK(!refused);
  if (!recording) return 0;

  const std::string file = m.readFile("FUZZ.R57");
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
