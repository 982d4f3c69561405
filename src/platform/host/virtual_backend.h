// A machine on virtual time, run in lockstep with a controller (a test):
// the program runs only while the controller lets it, and hands control
// back whenever it waits. Time moves only when the controller moves it, so
// every run is the same and a long wait costs no real time.
//
// The program runs on a thread of its own, or, for a controller that hands
// over thousands of times a second (a fuzzer), on the controller's own
// thread as a fiber: the same lockstep without a thread wake-up at each
// hand-over.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/fiber.h"
#include "platform/machine/machine.h"

namespace pc {

enum class ProgramRuns { OnItsOwnThread, OnCallersThread };

class VirtualBackend : public Backend {
 public:
  explicit VirtualBackend(int64_t localWallStartMs, ProgramRuns runs = ProgramRuns::OnItsOwnThread)
      : wallStart_(localWallStartMs),
        fiber_(runs == ProgramRuns::OnCallersThread ? std::make_unique<Fiber>() : nullptr) {}
  ~VirtualBackend() override;

  int64_t nowMs() override { return now_; }
  int64_t localWallMs() override { return wallStart_ + now_; }
  void idle(int64_t deadlineMs) override;
  void speaker(unsigned hz) override { tones.push_back({now_, hz}); }
  // A machine whose screen is shown at every wait, as a terminal paints it:
  // the program's held writes go out first (off: nothing is held).
  bool showsHeldWrites() const override { return showsHeldWrites_; }
  void setShowsHeldWrites(bool shows) { showsHeldWrites_ = shows; }

  // Controller side. start() runs the program until its first wait.
  void start(std::function<void()> program);
  // Lets the program run until its next wait (or its end).
  void resume();
  bool finished() const { return finished_; }
  // What the program waits for: a machine time, or -1 for input only.
  int64_t waitDeadline() const { return deadline_; }
  void setNow(int64_t ms) {
    if (ms > now_) now_ = ms;
  }
  // Stops a program that still runs (it unwinds from its current wait).
  void halt();
  // Stops the program and puts time back to power-on, for a new run.
  void restart();

  struct Tone {
    int64_t atMs;
    unsigned hz;
  };
  std::vector<Tone> tones;

 private:
  void handOver(bool toProgram);  // caller gives the turn away and waits for it back

  int64_t now_ = 0;
  int64_t wallStart_;
  int64_t deadline_ = -1;
  bool showsHeldWrites_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  bool programTurn_ = false;
  bool finished_ = false;
  bool started_ = false;
  std::thread thread_;
  std::unique_ptr<Fiber> fiber_;  // the program's, when it runs on the caller's thread
};

}  // namespace pc
