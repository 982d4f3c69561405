// The machine under the program: where time comes from and how the program
// waits. A real machine waits in poll() on the terminal and the serial
// endpoints; the simulated machine of the tests runs on virtual time and hands
// control to the test whenever the program waits.
#pragma once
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
  // Shows the screen as the program has drawn it, at once: a front end that
  // paces its paints lets this one out unpaced.
  virtual void showNow() {}
  // Hands the keys typed so far to the keyboard without waiting (input a
  // front end has not read yet).
  virtual void takeTypedKeys() {}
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
// What the program has drawn goes to the screen now, unpaced: a box that
// waits for a key, or a message over a slow step, is seen as it is drawn.
void showScreenNow();
// A polling loop that waits for a moment of machine time says so (-1: no
// longer): idle rests then last until that moment instead of a quantum.
void watchClockUntil(int64_t ms);
constexpr int64_t kIdleQuantumMs = 5;
constexpr int64_t kServeEveryMs = 50;

// Writes the program may hold back (the data file's records, put out
// together instead of with a call each) where the back end shows them
// itself: out before it shows anything, and at dueMs() at the latest.
// flush() puts out what is held and answers false when the disk refused
// some of it; shown() is the writer's work that waits until what the flush
// put out is on the screen (a sync of the disk, which would hold the paint
// up), called after the paint and at dueMs(); dueMs() is -1 while nothing is
// due. One set at a time (null functions: none).
struct HeldWrites {
  bool (*flush)() = nullptr;
  int64_t (*dueMs)() = nullptr;
  void (*shown)() = nullptr;
};
void setHeldWrites(HeldWrites writes);
// Whether a write may be held now: a set is there and the back end shows them.
bool writesMayWait();
// False when the disk refused held writes: the screen has then gone back to
// what it was before the first of them that did not reach the file, so that
// what is shown next holds nothing that is not in the file.
bool flushHeldWrites();
// The back end showed what flushHeldWrites() put out.
void heldWritesShown();
// How long held writes may wait, machine time.
constexpr int64_t kHeldWritesMs = 500;

// The screen before each held write. The writer says where a write begins
// (a mark of its own that rises from write to write) before it holds it, and
// the screen as it is then is kept; false when no more can be kept (the
// write should then go out at once). When all held writes went out the kept
// screens go; when the disk refused some, the writer says where what
// reached the file ends and the screen goes back to the one kept before the
// first write that did not reach it whole.
bool keepScreenBeforeWrite(long mark);
void heldWritesOut();
void heldWritesRefused(long reachedEnd);

// What the machine does each time it wakes from a rest, after the held
// writes that fell due, for the parts of it above its waits: the watcher of
// the wakes (the trace) notes the moment, then the serial kit moves the bytes
// of the open ports. Each part sets its own when it starts (null: none).
void setWakeWatch(void (*watch)(int64_t nowMs));
void setPortPump(void (*pump)());

// Asks the program to stop at its next wait (signals, test teardown).
void requestHalt();
bool haltRequested();
void clearHalt();

// The waits back to power-on state (a part of resetMachine(), machine_reset.h).
void resetWaits();

}  // namespace pc
