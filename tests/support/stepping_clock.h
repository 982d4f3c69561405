// A machine clock for a module called straight from the test's own thread,
// with no program running beside it (a fuzz target of the GPS reader):
// every wait jumps virtual time to its deadline at once, and a wait for
// input alone to the next change of a device. What a device sends during a
// wait is there when it ends, as a program that polls at that pace sees it;
// a long wait costs one step.
//
//   SteppingClock clock;
//   pc::setBackend(&clock);
//   pc::delay(2000);   // returns at once, 2 s later in machine time
#pragma once
#include <cstdint>

#include "platform/machine/machine.h"

class SteppingClock : public pc::Backend {
 public:
  explicit SteppingClock(int64_t localWallStartMs = 0) : wallStart_(localWallStartMs) {}

  int64_t nowMs() override { return now_; }
  int64_t localWallMs() override { return wallStart_ + now_; }
  void idle(int64_t deadlineMs) override {
    const int64_t next = deadlineMs >= 0 ? deadlineMs : pc::nextDeviceEventMs();
    if (next < 0) throw pc::MachineHalt{};  // a wait for a key, which nobody presses here
    if (next > now_) now_ = next;
  }
  // Power-on again, at that local time.
  void restart(int64_t localWallStartMs) {
    now_ = 0;
    wallStart_ = localWallStartMs;
  }

 private:
  int64_t now_ = 0;
  int64_t wallStart_;
};
