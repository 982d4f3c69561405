/*
 * Passes one turn between a controller and a program, so that the two never run at once. start()
 * and resume() give the turn to the program, and idle(), called from the program, gives it back.
 * The turn is a fiber switch or, with a thread, programTurn_ under the mutex.
 */
#include "platform/host/virtual_backend.h"

namespace pc {

VirtualBackend::~VirtualBackend() {
  halt();
}

void VirtualBackend::handOver(bool toProgram) {
  if (fiber_) {
    toProgram ? fiber_->resume() : fiber_->yield();
    return;
  }
  std::unique_lock<std::mutex> lock(m_);
  programTurn_ = toProgram;
  cv_.notify_all();
  cv_.wait(lock, [&] { return programTurn_ != toProgram || (toProgram && finished_); });
}

void VirtualBackend::idle(int64_t deadlineMs) {
  if (showsHeldWrites_) {
    flushHeldWrites();
    heldWritesShown();
  }
  deadline_ = deadlineMs;
  handOver(false);  // the controller decides what happens next
  // A halt is noticed only once the turn comes back; the exception then unwinds the program to the
  // catch in start().
  if (haltRequested()) throw MachineHalt{};
}

void VirtualBackend::start(std::function<void()> program) {
  started_ = true;
  finished_ = false;
  if (fiber_) {
    fiber_->start([this, program = std::move(program)] {
      try {
        program();
      } catch (const MachineHalt&) {
      }
      finished_ = true;
    });
    resume();
    return;
  }
  thread_ = std::thread([this, program = std::move(program)] {
    {
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait(lock, [&] { return programTurn_; });
    }
    try {
      program();
    } catch (const MachineHalt&) {
    }
    std::unique_lock<std::mutex> lock(m_);
    finished_ = true;
    programTurn_ = false;
    cv_.notify_all();
  });
  resume();
}

void VirtualBackend::resume() {
  if (!started_ || finished_) return;
  handOver(true);
}

void VirtualBackend::halt() {
  if (!started_) return;
  if (!finished_) {
    // The program may wait again before it ends, so turns are given until finished_ is set; the
    // thread can be joined only then.
    requestHalt();
    while (!finished_) handOver(true);
  }
  if (thread_.joinable()) thread_.join();
  started_ = false;
  clearHalt();
}

void VirtualBackend::restart() {
  halt();
  now_ = 0;
  deadline_ = -1;
  showsHeldWrites_ = false;
  tones.clear();
}

}  // namespace pc
