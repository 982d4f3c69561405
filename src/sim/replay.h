// A traced port played back (endpoint "sim:replay:FILE[:COMn]"): the bytes
// the port received arrive again at the machine times they came in the
// trace, and DSR moves as it was seen. Played from machine time 0, as the
// trace was recorded: what comes while the program has the port closed is
// missed, as it would be from a meter. What the program sends takes its byte
// time on the line and goes nowhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/endpoint.h"
#include "platform/machine/trace.h"
#include "platform/machine/wire.h"

namespace sim {

class ReplayLine : public pc::SerialEndpoint {
 public:
  // port: the traced port (0..3) to play.
  ReplayLine(const pc::Trace& trace, int port, std::string name);

  void open(const pc::LineSettings& line) override;
  void close() override { open_ = false; }
  bool setLine(const pc::LineSettings& line) override {
    tx_.setBaud(line.baud);
    return true;
  }
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t write(const uint8_t*, size_t n, int64_t nowMs) override { return tx_.take(n, nowMs); }
  size_t pendingOutput(int64_t nowMs) const override { return tx_.pending(nowMs); }
  bool dsr(int64_t nowMs) override;
  int64_t nextEventMs(int64_t nowMs) const override;
  std::string describe() const override { return name_; }

 private:
  struct Chunk {
    int64_t ms;
    std::string bytes;
  };
  std::vector<Chunk> chunks_;
  std::vector<std::pair<int64_t, bool>> dsr_;
  size_t next_ = 0;    // the next chunk to deliver
  size_t offset_ = 0;  // bytes of it already delivered
  bool open_ = false;
  pc::TxWire tx_;
  std::string name_;
};

// The endpoint for "sim:replay:FILE[:COMn]" (the first port that received
// anything when no port is named); nullptr and why when the trace is unusable.
std::unique_ptr<ReplayLine> makeReplayLine(const std::string& endpointText, std::string* error);

}  // namespace sim
