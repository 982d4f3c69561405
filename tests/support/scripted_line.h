// A serial line for tests on virtual time: the test says what arrives when,
// what the DSR line does, and reads back what the program sent.
//
//   auto* line = m.attach(0, std::make_unique<ScriptedLine>());
//   line->sendAt(1000, "T$-0123\r\n");           // arrives at machine time 1000 ms
//   line->send("T$-0124\r\n");                   // arrives now
//   line->every(100, [](int i) { return "T$-0" + std::to_string(100 + i) + "\r\n"; });
//   line->dsrPulse(2500, 20);                    // a wheel tick: on at 2500 ms for 20 ms
//   EXPECT_EQ(line->written(), "$");
//
// Bytes arrive at their time whether or not the program reads them; the
// kit's buffer keeps them. Like a real line, a port that is not open when
// bytes arrive misses them: opening the port drops what arrived before.
// nextEventMs() tells the simulated machine when the line next changes, so
// the program is woken at that moment.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/endpoint.h"

class ScriptedLine : public pc::SerialEndpoint {
 public:
  explicit ScriptedLine(std::string name = "scripted line") : name_(std::move(name)) {}

  // Input -------------------------------------------------------------------
  // Bytes that arrive at machine time ms (after anything already due then).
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
    int64_t atMs;
    std::string bytes;
  };
  std::string written() const;  // everything the program sent, in order
  const std::vector<Write>& writes() const { return writes_; }
  void clearWritten() { writes_.clear(); }
  // Called for each write, e.g. to answer like a peer would (line.sendAfter(...)).
  void onWrite(std::function<void(ScriptedLine& line, const std::string& bytes, int64_t nowMs)> f) {
    onWrite_ = std::move(f);
  }

  // Port state as the program left it ---------------------------------------
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  const pc::LineSettings& settings() const { return line_; }

  // SerialEndpoint ----------------------------------------------------------
  void open(const pc::LineSettings& line) override;
  void configure(const pc::LineSettings& line) override { line_ = line; }
  void close() override { open_ = false; }
  size_t read(uint8_t* buf, size_t n, int64_t nowMs) override;
  size_t write(const uint8_t* buf, size_t n, int64_t nowMs) override;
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
  void materialise(int64_t nowMs);  // streams' strings due by nowMs become chunks
  void dropBefore(int64_t nowMs);
  int64_t earliestInput() const;

  std::string name_;
  std::vector<Chunk> chunks_;  // sorted by time; the first may be partly delivered
  size_t frontOffset_ = 0;
  std::vector<Stream> streams_;
  int nextStreamId_ = 1;
  std::vector<std::pair<int64_t, bool>> dsrChanges_;  // sorted by time
  std::vector<Write> writes_;
  std::function<void(ScriptedLine&, const std::string&, int64_t)> onWrite_;
  pc::LineSettings line_;
  bool open_ = false;
  int opens_ = 0;
  mutable int64_t dueReportedAt_ = -1;
};
