// The serial kit on virtual time, fed by a scripted line: what the logger's
// protocols rely on (string collection and time-outs, byte reads, buffer
// counts, DSR), with every time checked to the millisecond.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/serial.h"
#include "scripted_line.h"
#include "sim_machine.h"

using namespace std::string_literals;

namespace {

const int64_t kThreeTicks = pc::ticksToMs(3);  // the meter port's time-out

// When byte i (from 0) of what the line starts sending at 0 has arrived, in
// whole milliseconds: bytes take their time at 9600 baud.
int64_t at(int i, int baud = 9600) {
  return (i * pc::byteTimeUs(baud) + 999) / 1000;
}

struct Got {
  int n;
  std::string text;
  int64_t atMs;
  bool operator==(const Got&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Got& g) {
  return o << "{" << g.n << ", \"" << g.text << "\", " << g.atMs << " ms}";
}

int64_t now() {
  return pc::backend().nowMs();
}

void openMeterPort(int ticks) {
  pc::InitializePort(0, 0, 1016, 4, 0, 0, 1024, 2048, 0);
  pc::SetPortCharacteristics(0, 7, 0, 3, 0, 0);
  pc::CdrvSetTimerResolution(0, 1);
  pc::SetTimeout(0, ticks);
}

Got getString(int n = 20) {
  char buf[64];
  std::fill(std::begin(buf), std::end(buf), '#');
  int got = pc::GetString(0, n, buf);
  return {got, buf, now()};
}

class SerialKit : public ::testing::Test {
 protected:
  void run(std::function<void()> program) {
    m.start(std::move(program));
    ASSERT_TRUE(m.waitForEnd(120000));
  }
  SimMachine m;
  ScriptedLine* line = m.attach(0, std::make_unique<ScriptedLine>());
};

TEST_F(SerialKit, GetStringSkipsLeadingTerminatorsAndStopsAtTheNext) {
  line->sendAt(0, "\r\n\0\rT$-0123\r\n\0T%+0456\n"s);
  std::vector<Got> got;
  run([&] {
    openMeterPort(3);
    for (int i = 0; i < 3; ++i) got.push_back(getString());
  });
  EXPECT_EQ(got,
            (std::vector<Got>{
                {7, "T$-0123", at(11)}, {7, "T%+0456", at(21)}, {0, "", at(21) + kThreeTicks}}));
}

// Each case: what arrives when, and what consecutive GetString calls return.
// One byte of text every periodMs from time 0.
std::vector<std::pair<int64_t, std::string>> trickle(const std::string& text, int64_t periodMs) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (size_t i = 0; i < text.size(); ++i) out.push_back({periodMs * i, text.substr(i, 1)});
  return out;
}

struct TimeoutCase {
  const char* name;
  std::vector<std::pair<int64_t, std::string>> arrivals;
  std::vector<Got> calls;
};

TEST(SerialKitTimeOut, RunsFromTheCallForTheWholeString) {
  const int64_t t = kThreeTicks;
  const std::vector<TimeoutCase> cases = {
      {"two pieces within the time-out",
       {{50, "T$-"}, {150, "0123\r\n"}},
       {{7, "T$-0123", 150 + at(4)}}},
      // The second piece comes after the time-out: the halves are two strings,
      // never one, and the call between them finds nothing.
      {"two pieces with a longer gap",
       {{50, "T$-01"}, {400, "23\r\n"}},
       {{5, "T$-01", t}, {0, "", 2 * t}, {2, "23", 400 + at(2)}}},
      // A byte every 20 ms never ends the string: time does, counted from the call.
      {"a trickle outlasting the time-out", trickle("T$-0123456", 20), {{9, "T$-012345", t}}},
      {"terminators only", {{10, "\r\n"}, {100, "\0\r"s}}, {{0, "", t}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimMachine sim;
    auto* l = sim.attach(0, std::make_unique<ScriptedLine>());
    for (const auto& [at, bytes] : c.arrivals) l->sendAt(at, bytes);
    std::vector<Got> got;
    sim.start([&] {
      openMeterPort(3);
      for (size_t i = 0; i < c.calls.size(); ++i) got.push_back(getString());
    });
    ASSERT_TRUE(sim.waitForEnd());
    EXPECT_EQ(got, c.calls);
  }
}

TEST_F(SerialKit, GetStringStoresAtMostNMinusOneAndAlwaysTerminates) {
  line->sendAt(0, "T$-0123\r\n");
  std::vector<Got> got;
  char untouched[4] = {'x', 'y', 'z', 0};
  int zero = -1;
  run([&] {
    openMeterPort(3);
    zero = pc::GetString(0, 0, untouched);
    got.push_back(getString(1));  // room for the terminating zero only: takes nothing
    got.push_back(getString(5));
    got.push_back(getString(20));
  });
  EXPECT_EQ(zero, 0);
  EXPECT_STREQ(untouched, "xyz");
  EXPECT_EQ(got, (std::vector<Got>{{0, "", 0}, {4, "T$-0", at(3)}, {3, "123", at(7)}}));
}

TEST_F(SerialKit, GetStringWithNoTimeLeftReturnsAtOnceAndKeepsTheBytes) {
  line->sendAt(0, "T$-0123\r\n");
  Got got{};
  int waiting = -1;
  run([&] {
    openMeterPort(0);  // the time-out after opening, before the caller sets one
    pc::delay(20);
    got = getString();
    waiting = pc::BytesInReceiveBuffer(0);
  });
  EXPECT_EQ(got, (Got{0, "", 20}));
  EXPECT_EQ(waiting, 9);
}

TEST_F(SerialKit, GetByteWaitsUpToTheTimeOut) {
  line->sendAt(100, "A\xff").sendAt(1000, "B");
  std::vector<std::pair<int, int64_t>> got;
  run([&] {
    openMeterPort(3);
    for (int i = 0; i < 3; ++i) got.push_back({pc::GetByte(0), now()});
    pc::SetTimeout(0, 0);  // no waiting at all: what is there, or -1 at once
    got.push_back({pc::GetByte(0), now()});
    pc::delay(1000 - static_cast<unsigned>(now()));
    got.push_back({pc::GetByte(0), now()});
  });
  const int64_t t = kThreeTicks;
  EXPECT_EQ(got, (std::vector<std::pair<int, int64_t>>{{'A', 100},
                                                       {255, 100 + at(1)},
                                                       {-1, 100 + at(1) + t},
                                                       {-1, 100 + at(1) + t},
                                                       {'B', 1000}}));
}

TEST_F(SerialKit, ReceiveBufferCountsAndFlushes) {
  line->sendAt(100, "T$-0123\r\n").sendAt(300, "T$-0124\r\n");
  std::vector<int> counts;
  std::string after;
  run([&] {
    openMeterPort(3);
    counts.push_back(pc::BytesInReceiveBuffer(0));  // 0 ms
    pc::delay(200);
    counts.push_back(pc::BytesInReceiveBuffer(0));  // 200 ms
    pc::FlushReceiveBuffer(0);
    counts.push_back(pc::BytesInReceiveBuffer(0));
    pc::delay(200);
    counts.push_back(pc::BytesInReceiveBuffer(0));  // 400 ms: only what came after the flush
    after = getString().text;
  });
  EXPECT_EQ(counts, (std::vector<int>{0, 9, 0, 9}));
  EXPECT_EQ(after, "T$-0124");
}

TEST_F(SerialKit, BytesSentWhileTheProgramIsBusyAreAllKept) {
  line->every(
      100, [](int i) { return "T$-" + std::to_string(1000 + i) + "\r\n"; }, 50, 100);
  int waiting = -1;
  std::vector<std::string> strings;
  run([&] {
    openMeterPort(3);
    pc::delay(6000);  // busy with something else for six seconds
    waiting = pc::BytesInReceiveBuffer(0);
    for (Got g = getString(); g.n > 0; g = getString()) strings.push_back(g.text);
  });
  EXPECT_EQ(waiting, 50 * 9);
  ASSERT_EQ(strings.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(strings[i], "T$-" + std::to_string(1000 + i));
}

TEST_F(SerialKit, IsDsrFollowsTheLineAtItsExactTimes) {
  line->dsrPulse(100, 30).dsrPulse(500, 2);
  std::vector<std::pair<int, int64_t>> changes;
  int beforeOpen = -1;
  run([&] {
    beforeOpen = pc::IsDsr(0);
    openMeterPort(3);
    int last = 0;
    while (now() < 1000) {
      int d = pc::IsDsr(0);
      if (d != last) changes.push_back({d, now()});
      last = d;
    }
  });
  EXPECT_EQ(beforeOpen, 0);
  EXPECT_EQ(changes,
            (std::vector<std::pair<int, int64_t>>{{1, 100}, {0, 130}, {1, 500}, {0, 502}}));
}

TEST_F(SerialKit, AClosedPortMissesWhatArrivesAndReopensEmpty) {
  line->sendAt(100, "T$-0001\r\n").sendAt(300, "T$-0002\r\n").sendAt(500, "T$-0003\r\n");
  Got closed{};
  std::vector<std::string> got;
  run([&] {
    openMeterPort(3);
    pc::delay(200);
    got.push_back(getString().text);
    pc::UnInitializePort(0);
    closed = getString();
    pc::delay(200);  // 400 ms: the second string came and went
    openMeterPort(3);
    pc::delay(200);
    got.push_back(getString().text);
  });
  EXPECT_EQ(closed, (Got{0, "", 200}));
  EXPECT_EQ(got, (std::vector<std::string>{"T$-0001", "T$-0003"}));
  EXPECT_EQ(line->opens(), 2);
}

TEST_F(SerialKit, LineCodesReachTheEndpoint) {
  struct Case {
    int baud, parity, length, stop;
    pc::LineSettings want;
  };
  const std::vector<Case> cases = {
      {7, 0, 3, 0, {9600, 8, 0, 1, 0}},     // the meter port
      {8, 2, 2, 1, {19200, 7, 2, 2, 0}},    // a GPS receiver at 19200 7E2
      {4, 1, 3, 0, {1200, 8, 1, 1, 0}},     // 1200 8O1
      {11, 3, 0, 0, {115200, 5, 3, 1, 0}},  // mark parity, five bits
  };
  std::vector<pc::LineSettings> seen;
  run([&] {
    pc::InitializePort(0, 0, 1016, 4, 0, 0, 1024, 2048, 0);
    for (const auto& c : cases) {
      pc::SetPortCharacteristics(0, c.baud, c.parity, c.length, c.stop, 0);
      seen.push_back(line->settings());
    }
    pc::SetBaud(0, 5);
    seen.push_back(line->settings());
  });
  ASSERT_EQ(seen.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].baud, cases[i].want.baud);
    EXPECT_EQ(seen[i].dataBits, cases[i].want.dataBits);
    EXPECT_EQ(seen[i].parity, cases[i].want.parity);
    EXPECT_EQ(seen[i].stopBits, cases[i].want.stopBits);
  }
  // SetBaud changes the rate only.
  EXPECT_EQ(seen.back().baud, 2400);
  EXPECT_EQ(seen.back().dataBits, 5);
  EXPECT_EQ(seen.back().parity, 3);
}

TEST_F(SerialKit, WhatTheProgramSendsLeavesAtTheLinesSpeed) {
  int put = -2, queued = -2;
  int64_t drained = -1;
  run([&] {
    openMeterPort(0);
    pc::delay(50);
    put = pc::PutByte(0, '$');
    pc::delay(50);
    pc::PutString(0, "$PASHS,POS\r\n");
    queued = pc::BytesInTransmitBuffer(0);
    while (line->pendingOutput(now()) > 0) pc::delay(1);
    drained = now();
  });
  EXPECT_EQ(put, 0);
  EXPECT_EQ(queued, 0);  // the UART's FIFO holds all of it
  EXPECT_EQ(drained, 100 + at(12));
  EXPECT_EQ(line->written(), "$$PASHS,POS\r\n");
  ASSERT_FALSE(line->writes().empty());
  EXPECT_EQ(line->writes().front().atMs, 50 + at(1));
  EXPECT_EQ(line->writes().back().atMs, 100 + at(12));
}

// What the upload relies on: a speed change waits for the bytes before it,
// answers whether the line took the speed, and bytes then take the new
// speed's time both ways; a full transmit buffer refuses a byte.
TEST_F(SerialKit, SpeedChangesDrainFirstAndAnswerTruly) {
  line->refuseSpeed(57600);
  std::vector<int> answers;
  int64_t lastByteOut = -1, changedAt = -1, paced = -1;
  int arrivedBy50 = -1, refusedPuts = 0;
  run([&] {
    pc::InitializePort(0, 0, 1016, 4, 0, 0, 1024, 16, 0);
    pc::SetPortCharacteristics(0, 7, 0, 3, 0, 0);
    pc::PutString(0, "G$G$G$G$G$");  // 10 bytes at 9600 baud
    answers.push_back(pc::SetBaud(0, 11));
    changedAt = now();
    lastByteOut = line->writes().back().atMs;
    answers.push_back(pc::SetBaud(0, 10));  // refused: the line stays at 115200
    answers.push_back(pc::SetBaud(0, 12));  // no such code
    answers.push_back(pc::SetBaud(0, -1));
    // At 115200 baud a byte takes 87 us.
    const int64_t t0 = now();
    line->send(std::string(1000, 'x'));
    pc::delay(50);
    arrivedBy50 = pc::BytesInReceiveBuffer(0);
    // The upload's pacing: each byte only when fewer than 2 wait.
    const int64_t p0 = now();
    for (int i = 0; i < 1150; ++i) {
      while (pc::BytesInTransmitBuffer(0) >= 2) {
      }
      pc::PutByte(0, 'd');
    }
    while (line->pendingOutput(now()) > 0) pc::delay(1);
    paced = now() - p0;
    (void)t0;
    for (int i = 0; i < 100; ++i) refusedPuts += pc::PutByte(0, 'f') == -1;
  });
  EXPECT_EQ(answers, (std::vector<int>{0, -1, -1, -1}));
  EXPECT_EQ(line->settings().baud, 115200);
  EXPECT_GE(changedAt, lastByteOut);
  EXPECT_EQ(lastByteOut, at(10));
  ASSERT_GE(line->lineChanges().size(), 3u);
  EXPECT_EQ(line->lineChanges().back().atMs, changedAt);
  EXPECT_EQ(arrivedBy50, 50000 / pc::byteTimeUs(115200) + 1);
  EXPECT_NEAR(paced, at(1150, 115200), 2);
  EXPECT_GT(refusedPuts, 0);  // 16 bytes of buffer: the rest waits for the caller to repeat
}

}  // namespace
