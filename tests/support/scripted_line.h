// A serial line for tests on virtual time: the test says what arrives when,
// what the DSR line does, and reads back what the program sent.
//
//   auto* line = m.attach(0, std::make_unique<ScriptedLine>());
//   line->sendAt(1000, "T$-0123\r\n");           // starts arriving at machine time 1000 ms
//   line->send("T$-0124\r\n");                   // starts arriving now
//   line->every(100, [](int i) { return "T$-0" + std::to_string(100 + i) + "\r\n"; });
//   line->dsrPulse(2500, 20);                    // a wheel tick: on at 2500 ms for 20 ms
//   EXPECT_EQ(line->written(), "$");
//
// The line is a real line in time: bytes take a byte time at the line's
// current speed (ten bits a byte, pc::byteTimeUs) in both directions. The
// first byte of what is sent at ms has arrived at ms, each next one a byte
// time later, and never before the bytes sent ahead of it. What the program
// sends leaves at the same pace: writes() tells when each piece was on the
// far end. Bytes arrive at their time whether or not the program reads them;
// the kit's buffer keeps them. Like a real line, a port that is not open when
// bytes arrive misses them: opening the port drops what arrived before.
// nextEventMs() tells the simulated machine when the line next changes, so
// the program is woken at that moment.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/machine/endpoint.h"
#include "platform/machine/wire.h"

class ScriptedLine : public pc::SerialEndpoint {
 public:
  explicit ScriptedLine(std::string name = "scripted line") : name_(std::move(name)) {}

  // Input -------------------------------------------------------------------
  // Bytes that start arriving at machine time ms (after anything already due then).
  ScriptedLine& sendAt(int64_t ms, const std::string& bytes);
  ScriptedLine& send(const std::string& bytes);  // now
  ScriptedLine& sendAfter(int64_t delayMs, const std::string& bytes);
  // A stream: make(0) arrives at startMs, make(1) periodMs later, ... count
  // strings in all (-1: for ever). startMs -1 means one period from now.
  // Returns an id for stopStream().
  int every(int64_t periodMs, std::function<std::string(int)> make, int count = -1,
            int64_t startMs = -1);
  void stopStream(int id);
  void stopStreams();
  // Scheduled bytes that have not reached the kit yet.
  size_t undelivered() const;

  // DSR ---------------------------------------------------------------------
  ScriptedLine& dsrAt(int64_t ms, bool on);
  ScriptedLine& dsrPulse(int64_t ms, int64_t widthMs);  // on at ms, off widthMs later

  // Output ------------------------------------------------------------------
  struct Write {
    int64_t atMs;  // when the last of these bytes had reached the far end
    std::string bytes;
  };
  std::string written() const;  // everything the program sent, in order
  const std::vector<Write>& writes() const { return writes_; }
  void clearWritten() { writes_.clear(); }
  // Called for each piece the line carries, when it has arrived at the far
  // end (atMs), e.g. to answer like a peer would (line.sendAt(atMs + 5, ...)).
  void onWrite(std::function<void(ScriptedLine& line, const std::string& bytes, int64_t atMs)> f) {
    onWrite_ = std::move(f);
  }

  // Line settings -----------------------------------------------------------
  // Speeds the line refuses, as an adapter that cannot do them.
  void refuseSpeed(int baud) { refused_.insert(baud); }
  struct LineChange {
    int64_t atMs;
    pc::LineSettings line;
  };
  // Every open() and accepted setLine(), in order.
  const std::vector<LineChange>& lineChanges() const { return lineChanges_; }

  // Port state as the program left it ---------------------------------------
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  const pc::LineSettings& settings() const { return line_; }

  // SerialEndpoint ----------------------------------------------------------
  void open(const pc::LineSettings& line) override;
  bool setLine(const pc::LineSettings& line) override;
  void close() override { open_ = false; }
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t pendingOutput(int64_t nowMs) const override { return tx_.pending(nowMs); }
  void discardOutput() override;
  bool dsr(int64_t nowMs) override;
  int64_t nextEventMs(int64_t nowMs) const override;
  std::string describe() const override { return name_; }

 private:
  struct Chunk {
    int64_t atMs;
    std::string bytes;
  };
  struct Stream {
    int id;
    int64_t nextMs;
    int64_t periodMs;
    int index;
    int remaining;  // -1: for ever
    std::function<std::string(int)> make;
  };
  struct Byte {
    int64_t atUs;
    uint8_t value;
  };
  void materialise(int64_t nowMs);  // what has started arriving by nowMs gets its byte times
  void dropBefore(int64_t nowMs);
  int64_t earliestInputMs() const;

  std::string name_;
  std::vector<Chunk> chunks_;  // not started yet, sorted by time
  std::deque<Byte> onWire_;    // started: each byte with its arrival time
  int64_t lastArrivalUs_ = INT64_MIN / 2;
  std::vector<Stream> streams_;
  int nextStreamId_ = 1;
  std::vector<std::pair<int64_t, bool>> dsrChanges_;  // sorted by time
  std::vector<Write> writes_;
  std::function<void(ScriptedLine&, const std::string&, int64_t)> onWrite_;
  pc::TxWire tx_;
  std::set<int> refused_;
  std::vector<LineChange> lineChanges_;
  pc::LineSettings line_;
  bool open_ = false;
  int opens_ = 0;
  mutable int64_t dueReportedAt_ = -1;
};
