// The descriptors a real machine waits on (the wake-up pipe, the keys, the
// serial endpoints), registered with the kernel once (epoll) and told again
// only when one comes or goes, or wants other events: a wait is then one
// system call that sets nothing up, however many descriptors there are.
// Where epoll cannot be had, each wait is a poll() of them all; a
// descriptor it cannot wait on (a file or /dev/null as the keys' input) is
// always ready, as poll() has it.
#pragma once
#include <cstdint>

namespace pc {

class WaitSet {
 public:
  static constexpr int kMost = 8;
  // A descriptor to watch, for POLLIN and/or POLLOUT. serial names the
  // descriptor behind the number: it changes when the number is closed and
  // opened anew (the kernel forgets a closed descriptor, so a new one under
  // the same number must be registered again).
  struct Watch {
    int fd = -1;
    short events = 0;
    uint64_t serial = 0;
    // The reader takes all there is at each wake-up (reads until a read
    // comes short, writes until the line takes no more): woken only when
    // more comes (edge-triggered), not again for what is still there.
    bool drained = false;
    // The kernel cannot wait on it (a file, /dev/null): ready at once, as
    // poll() says.
    bool ready = false;
  };

  WaitSet();
  ~WaitSet();
  WaitSet(const WaitSet&) = delete;
  WaitSet& operator=(const WaitSet&) = delete;

  // What the next waits watch (at most kMost; the rest are left out).
  void watch(const Watch* watches, int n);
  // Waits up to timeoutMs (-1: until something comes) for the descriptors
  // of the last watch(); revents[i] then says what came on watches[i], as
  // poll() says it. Returns how many are ready, 0 when the time ran out.
  int wait(int timeoutMs, short* revents);

 private:
  // Tells the kernel; false when it cannot wait on the descriptor.
  bool control(int op, const Watch& w);

  int epoll_ = -1;
  Watch watched_[kMost];
  int n_ = 0;
  Watch registered_[kMost];  // what the kernel has
  int registeredN_ = 0;
};

}  // namespace pc
