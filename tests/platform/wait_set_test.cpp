// The real machine's wait: descriptors registered once and told again only
// when they change, a descriptor opened anew under an old number watched
// again, drained ones woken only for what is new, and what the kernel
// cannot wait on ready at once.
#include "platform/host/wait_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
};

TEST(WaitSet, WakesForWhatCameAndTimesOutOtherwise) {
  pc::WaitSet waits;
  Pipe a, b;
  const pc::WaitSet::Watch both[] = {{a.fd[0], POLLIN, 0}, {b.fd[0], POLLIN, 0}};
  short revents[pc::WaitSet::kMost];
  waits.watch(both, 2);
  EXPECT_EQ(waits.wait(10, revents), 0);
  ASSERT_EQ(::write(b.fd[1], "x", 1), 1);
  waits.watch(both, 2);  // the same set again: nothing to tell the kernel
  EXPECT_EQ(waits.wait(1000, revents), 1);
  EXPECT_EQ(revents[0], 0);
  EXPECT_TRUE(revents[1] & POLLIN);

  // Watched no more: what comes there wakes nothing.
  waits.watch(both, 1);
  EXPECT_EQ(waits.wait(10, revents), 0);
}

TEST(WaitSet, ADescriptorOpenedAnewUnderTheSameNumberIsWatched) {
  pc::WaitSet waits;
  Pipe first;
  const int number = first.fd[0];
  pc::WaitSet::Watch w{number, POLLIN, 1};
  short revents[pc::WaitSet::kMost];
  waits.watch(&w, 1);
  EXPECT_EQ(waits.wait(0, revents), 0);
  // Closed (the kernel forgets it) and a new pipe put under the number.
  ::close(first.fd[0]);
  Pipe second;
  ASSERT_EQ(::dup2(second.fd[0], number), number);
  first.fd[0] = number;
  ASSERT_EQ(::write(second.fd[1], "x", 1), 1);
  w.serial = 2;
  waits.watch(&w, 1);
  EXPECT_EQ(waits.wait(1000, revents), 1);
  EXPECT_TRUE(revents[0] & POLLIN);
}

// A descriptor whose reader takes all there is wakes the machine when more
// comes, not again for what is still there.
TEST(WaitSet, ADrainedDescriptorWakesOnlyForWhatIsNew) {
  pc::WaitSet waits;
  Pipe p;
  const pc::WaitSet::Watch w{p.fd[0], POLLIN, 0, true};
  short revents[pc::WaitSet::kMost];
  waits.watch(&w, 1);
  ASSERT_EQ(::write(p.fd[1], "x", 1), 1);
  EXPECT_EQ(waits.wait(1000, revents), 1);
  waits.watch(&w, 1);
  EXPECT_EQ(waits.wait(10, revents), 0);  // the byte is still there, but not news
  ASSERT_EQ(::write(p.fd[1], "y", 1), 1);
  EXPECT_EQ(waits.wait(1000, revents), 1);
}

// Keys from a file or /dev/null (a headless run): ready at once, as poll()
// says, so that the end of the input is seen.
TEST(WaitSet, WhatTheKernelCannotWaitOnIsReadyAtOnce) {
  pc::WaitSet waits;
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  Pipe other;
  const pc::WaitSet::Watch both[] = {{other.fd[0], POLLIN, 0}, {null, POLLIN, 0}};
  short revents[pc::WaitSet::kMost];
  waits.watch(both, 2);
  EXPECT_EQ(waits.wait(5000, revents), 1);
  EXPECT_TRUE(revents[1] & POLLIN);
  waits.watch(both, 2);
  EXPECT_EQ(waits.wait(5000, revents), 1);
  ::close(null);
}

}  // namespace
