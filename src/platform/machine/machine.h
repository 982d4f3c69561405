// The machine under the program: where time comes from and how the program
// waits. A real machine waits in poll() on the terminal and the serial
// endpoints; the simulated machine of the tests runs on virtual time and hands
// control to the test whenever the program waits.
#pragma once
#include <poll.h>

#include <cstdint>
#include <stdexcept>

namespace pc {

class Backend {
 public:
  virtual ~Backend() = default;
  // Monotonic milliseconds since the machine started.
  virtual int64_t nowMs() = 0;
  // Host local time in milliseconds since 1970-01-01 00:00 local (not UTC).
  virtual int64_t localWallMs() = 0;
  // The program has nothing to do until deadlineMs (machine time, -1: none)
  // or until input arrives. Shows the screen, then blocks.
  virtual void idle(int64_t deadlineMs) = 0;
  // The speaker: frequency in Hz, 0 off.
  virtual void speaker(unsigned hz) { (void)hz; }
  // True: the back end puts the held writes out itself, right before it
  // shows anything (a terminal paint), so they may wait for what shows
  // them. False: whatever the program has drawn may be looked at whenever
  // the machine rests (a test, a screenshot), so nothing is held.
  virtual bool showsHeldWrites() const { return false; }
};

// Thrown out of any waiting call when the machine is being shut down (a test
// ends, SIGTERM): unwinds the program to the launcher.
struct MachineHalt {};

void setBackend(Backend* backend);
Backend& backend();

// Called by every call that polls for something (keys, bytes, the clock)
// and found nothing new: after a few fruitless polls in a row the program
// is idle, and the machine rests until input arrives, or the moment the
// program watches the clock for (watchClockUntil), or else a short quantum.
void idlePoll();
// Something arrived: the program is busy, not idle. A program kept busy
// (a flood of bytes) still has its keys read and its screen shown every
// kServeEveryMs.
void notIdle();
// Blocks until deadlineMs (machine time) or until input arrives.
void waitUntil(int64_t deadlineMs);
// One rest of the machine: shows the screen, waits for input or deadlineMs
// (-1: input only, 0 or a past time: just a look), moves what arrived.
// Throws MachineHalt when the machine is being shut down.
void rest(int64_t deadlineMs);
// A polling loop that waits for a moment of machine time says so (-1: no
// longer): idle rests then last until that moment instead of a quantum.
void watchClockUntil(int64_t ms);
constexpr int64_t kIdleQuantumMs = 5;
constexpr int64_t kServeEveryMs = 50;

// Writes the program may hold back (the data file's records, put out
// together instead of with a call each) where the back end shows them
// itself: out before it shows anything, and at dueMs() at the latest. flush() puts out what is
// held; dueMs() is -1 while nothing is. One set at a time (null functions: none).
struct HeldWrites {
  void (*flush)() = nullptr;
  int64_t (*dueMs)() = nullptr;
};
void setHeldWrites(HeldWrites writes);
// Whether a write may be held now: a set is there and the back end shows them.
bool writesMayWait();
void flushHeldWrites();
// How long held writes may wait, machine time.
constexpr int64_t kHeldWritesMs = 500;

// Moves bytes between the endpoints of open ports and the kit's buffers.
void pumpPorts();
// Earliest time an endpoint of an open port changes, or -1.
int64_t nextDeviceEventMs();
// What the open ports wait on: each endpoint's host descriptor, for POLLIN
// while the receive buffer has room and POLLOUT while the transmit buffer
// waits for the line, and its serial (SerialEndpoint::pollFdSerial).
// Returns how many were stored.
struct PortWait {
  int fd = -1;
  short events = 0;
  uint64_t serial = 0;
};
int portWaits(PortWait* waits, int max);
// What came on them (poll()'s revents for the waits of the last portWaits(), in its order).
void portsReady(const short* revents, int n);

// Asks the program to stop at its next wait (signals, test teardown).
void requestHalt();
bool haltRequested();
void clearHalt();

// Puts the whole machine back to power-on state (between tests).
void resetMachine();

}  // namespace pc
