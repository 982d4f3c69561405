// The base of the real machines: host time, and waiting (wait_set.h) on the
// keyboard input, the serial endpoints and a wake-up pipe (signals), until
// the next deadline. Front ends derive from it to show the screen and to turn
// the bytes of their input into keys.
//
// The clock is read once at a wake-up and that time serves everything the
// machine does on it (the screen, the ports, the deadlines); a program that
// keeps working without a wait (a flood of bytes) reads it anew after
// kLooksAClockRead looks.
#pragma once
#include <cstdint>

#include "platform/host/wait_set.h"
#include "platform/machine/machine.h"

namespace pc {

class RealtimeBackend : public Backend {
 public:
  RealtimeBackend();
  ~RealtimeBackend() override;
  int64_t nowMs() override;
  int64_t localWallMs() override;
  void idle(int64_t deadlineMs) override;
  void takeTypedKeys() override;

  // Wakes a waiting idle() from a signal handler.
  static void wakeFromSignal();

 protected:
  // Shows the screen if it changed; called before every wait.
  virtual void render() {}
  // The file descriptor keys come from, or -1.
  virtual int inputFd() const { return -1; }
  // Bytes arrived on the input (at machine time nowMs).
  virtual void onInput(const unsigned char* bytes, int n) {
    (void)bytes;
    (void)n;
  }
  // The input reached its end (end of file, hang-up); stop offering inputFd().
  virtual void onInputEnd() {}
  // A deadline of the front end's own (an Esc waiting for the rest of a sequence), or -1.
  virtual int64_t frontDeadlineMs() { return -1; }
  // Called after every wake-up, with the input handled.
  virtual void afterWake() {}
  // A signal woke the machine (resize, terminate).
  virtual void onSignalWake() {}

 private:
  static constexpr int kLooksAClockRead = 8;
  WaitSet waits_;
  int64_t clockMs_ = 0;
  int clockLooks_ = 0;  // looks at the time left before the clock is read again
  // Reads what waits on the input (fd) and hands it on; false when nothing
  // came (its end, or an error).
  bool readInput(int fd);
  int64_t startNs_;
  int64_t wallBase_ = 0;  // local time at machine time 0
  bool wallSet_ = false;
  int64_t wallCheckedMs_ = 0;  // the machine time the host's clock was last looked at
};

}  // namespace pc
