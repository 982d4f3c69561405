// A GPS receiver on a serial line, on machine time: bursts of NMEA sentences
// (an epoch of the receiver, normally one a second), each sentence ended with
// CR LF, the bytes one after the other at the line's speed. What the
// sentences say comes from a source: a receiver carried along the survey
// (sim/gps_walk.h) or a capture of a real one played back (sim/nmea_capture.h).
//
// Endpoint text: "sim:gps[:OPTION...][:FILE]" with the options baud=N and
// nofix (held with what they do in one table in gps_receiver.cpp, which
// --help shows), and FILE a capture to play instead of the walk.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/endpoint.h"
#include "sim/nmea_source.h"

namespace sim {

// A sentence whose first byte went out on an open port.
struct SentSentence {
  int64_t epoch = 0;
  int64_t startMs = 0;  // when its "$" went out
  int64_t endMs = 0;    // when its line feed went out
  std::string text;     // as sent, without CR LF
};

struct GpsOptions {
  int baud = 0;  // 0: whatever the port runs at
  bool fix = true;
  std::string capture;  // a file to play; empty: the walk
};
bool parseGpsOptions(const std::string& endpointText, GpsOptions* options, std::string* error);
// What --help says of the receiver and its options.
pc::EndpointKindHelp gpsHelp();
// The receiver an endpoint text asks for, or nullptr (and why).
std::unique_ptr<pc::SerialEndpoint> makeGpsReceiver(const std::string& endpointText,
                                                    std::string* error);

class GpsReceiver : public pc::SerialEndpoint {
 public:
  static constexpr size_t kSentKept = 20000;

  GpsReceiver(std::unique_ptr<NmeaSource> source, std::string endpointText, int ownBaud = 0);

  void open(const pc::LineSettings& line) override;
  bool setLine(const pc::LineSettings& line) override;
  void close() override;
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override;
  bool dsr(int64_t) override { return false; }
  int64_t nextEventMs(int64_t nowMs) const override;
  std::string describe() const override { return text_; }

  // The sentences that went out whole or in part, oldest first (only those
  // heard: at a wrong speed the port hears noise, and none is listed).
  const std::deque<SentSentence>& sent() const { return sent_; }
  // What the program sent to the receiver.
  const std::string& commands() const { return commands_; }
  bool isOpen() const { return open_; }

 private:
  bool enterEpoch();  // the next epoch onto the wire; false when the source has ended
  void fill(NmeaEpoch& e);
  void remake();  // the epoch about to go out, asked for again
  int64_t dueUs(size_t byte) const {
    return wireStartUs_ + static_cast<int64_t>(byte + 1) * byteUs_;
  }
  void skipTo(int64_t nowMs);
  uint8_t onLine(uint8_t b, size_t byte) const;

  std::unique_ptr<NmeaSource> source_;
  std::string text_;
  int ownBaud_;
  bool open_ = false;
  int64_t byteUs_ = 1042;  // 9600 baud, ten bits a byte
  bool heard_ = true;      // the line runs at the receiver's speed

  int64_t nextEpoch_ = 0;
  bool ended_ = false;
  int64_t epochIndex_ = -1;
  std::string wire_;            // the epoch's bytes
  std::vector<size_t> starts_;  // where each sentence starts in wire_
  std::vector<std::string> texts_;
  int64_t wireStartUs_ = 0;
  size_t byte_ = 0;     // next byte of wire_ to go out
  bool ahead_ = false;  // the epoch was made ahead of time
  int64_t lastEndUs_ = 0;
  int64_t lastStartMs_ = -1;  // when the epoch before was due
  std::deque<SentSentence> sent_;
  std::string commands_;
};

}  // namespace sim
