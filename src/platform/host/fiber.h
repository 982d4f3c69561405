// A function run on the caller's own thread, on a stack of its own: the
// caller switches into it with resume() and it switches back with yield(),
// with no second thread and no scheduler between them. A hand-over costs a
// stack switch instead of two thread wake-ups, which is what a fuzzer that
// runs a whole program for every input needs. The address sanitizer is told
// of every switch, so that it follows the stacks.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace pc {

class Fiber {
 public:
  explicit Fiber(size_t stackBytes = size_t{8} << 20);
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // The body to run from its start at the next resume(); the one before
  // must have returned. Like a thread's function, the body must not let an
  // exception out.
  void start(std::function<void()> body);
  // Caller side: runs the body until it yields or returns.
  void resume();
  // Body side: back to the caller of resume().
  void yield();
  bool running() const;  // started and not yet returned

  struct Context;

 private:
  std::unique_ptr<Context> c_;
};

}  // namespace pc
