// The simulated PC at the other end of the meter cable for the upload: the
// PC's side of the protocol (pcside/upload_client.h) on machine time, over a
// line that takes a byte time at each side's speed. A byte sent at one speed
// and received at another arrives garbled, as on a real line; a cable that
// cannot carry a speed garbles every byte at it.
//
//   PcPeerOptions o;
//   o.fastestIndex = 1;                 // the PC can do 115200 baud
//   o.requests = {"2", "0", "1"};      // after the catalogue: file 2, a 0, file 1
//   auto* pc = m.attach(0, std::make_unique<sim::PcPeer>(o));
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pcside/upload_client.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/wire.h"

namespace sim {

struct PcPeerOptions {
  int fastestIndex = 1;         // the PC's fastest speed as a protocol index (1: 115200)
  std::set<int> deadSpeeds;     // speeds at which the cable garbles every byte
  std::set<int> loggerRefuses;  // speeds the logger's port cannot be set to
  int64_t startMs = 0;          // machine time at which the PC starts calling
  // Asked for after the catalogue, in order: a number in the catalogue is
  // fetched; anything else is sent as it stands and answered with nothing.
  std::vector<std::string> requests;
  int64_t requestGapMs = 50;  // between the end of one request and the next
  pcside::Timings timings;
};

class PcPeer : public pc::SerialEndpoint {
 public:
  explicit PcPeer(PcPeerOptions options = {});
  ~PcPeer() override;
  PcPeer(const PcPeer&) = delete;
  PcPeer& operator=(const PcPeer&) = delete;

  struct Fetched {
    int number = 0;
    std::string name;
    std::string bytes;
    int baud = 0;
    int64_t firstByteUs = -1;  // when its first byte had arrived
    int64_t lastByteUs = -1;
  };
  const pcside::UploadClient& client() const { return *client_; }
  const std::vector<Fetched>& fetched() const { return fetched_; }
  // Every request has been made and answered.
  bool done() const { return next_ >= options_.requests.size() && !receiving_; }
  // Runs the PC up to the machine's time (the machine runs it only while the
  // logger has its port open).
  void catchUp();
  // What the PC sent, in order (garbled or not).
  const std::string& sent() const { return sentLog_; }
  // Bytes that came while the PC expected none (with the catalogue in, and
  // no file asked for).
  size_t strayBytes() const { return static_cast<size_t>(client_->unaskedBytes()); }
  // The speeds the logger's port ran at: (from microsecond, baud).
  const std::vector<std::pair<int64_t, int>>& loggerSpeeds() const { return loggerBaud_; }

  // SerialEndpoint
  void open(const pc::LineSettings& line) override;
  bool setLine(const pc::LineSettings& line) override;
  void close() override;
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t pendingOutput(int64_t nowMs) const override { return tx_.pending(nowMs); }
  void discardOutput() override;
  bool dsr(int64_t) override { return false; }
  int64_t nextEventMs(int64_t nowMs) const override;
  std::string describe() const override { return "sim:pc"; }

 private:
  struct Byte {
    int64_t atUs;  // when it has arrived at the far end
    uint8_t value;
    int baud;  // the speed it was sent at
  };
  class PcLine;
  void advance(int64_t nowMs);
  void pcSends(const std::string& bytes, int64_t nowMs);
  void pcSpeed(int baud, int64_t nowMs);
  void nextRequest(int64_t nowMs);
  static int speedAt(const std::vector<std::pair<int64_t, int>>& history, int64_t us);
  uint8_t arriving(const Byte& b, int receiverBaud) const;

  PcPeerOptions options_;
  std::unique_ptr<PcLine> line_;
  std::unique_ptr<pcside::UploadClient> client_;
  bool started_ = false;
  bool catalogueSeen_ = false;
  int64_t arrivalUs_ = 0;  // of the byte being handed over
  int64_t seenMs_ = 0;
  bool open_ = false;
  pc::TxWire tx_;          // the logger's sending side
  int64_t toPcEndUs_ = 0;  // when the logger's last byte has arrived at the PC
  std::deque<Byte> toPc_;  // the logger's bytes on their way
  int64_t toLoggerEndUs_ = 0;
  std::deque<Byte> toLogger_;                        // the PC's bytes on their way
  std::vector<std::pair<int64_t, int>> loggerBaud_;  // (from us, baud)
  std::vector<std::pair<int64_t, int>> pcBaud_;
  int pcBaudNow_ = 9600;
  size_t next_ = 0;
  bool receiving_ = false;
  int64_t requestAtMs_ = -1;
  std::vector<Fetched> fetched_;
  std::string sentLog_;
};

}  // namespace sim
