// Dropping the keys typed so far: those in the keyboard and those a real
// front end has not read off its input yet; a key typed afterwards is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/realtime_backend.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"

namespace {

// A real-time machine whose keys come from a pipe, a byte a key.
class PipeKeys : public pc::RealtimeBackend {
 public:
  explicit PipeKeys(int fd) : fd_(fd) {}
  std::string shown;  // an "r" for each paint of the screen

 protected:
  int inputFd() const override { return fd_; }
  void onInput(const unsigned char* bytes, int n) override {
    for (int i = 0; i < n; ++i) pc::pushKey(bytes[i]);
  }
  void onInputEnd() override { fd_ = -1; }
  void render() override { shown += "r"; }

 private:
  int fd_;
};

TEST(TypedKeys, DropReachesIntoTheFrontEndsInputAndKeepsLaterKeys) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::fcntl(p[0], F_SETFL, ::fcntl(p[0], F_GETFL) | O_NONBLOCK);
  PipeKeys machine(p[0]);
  pc::setBackend(&machine);
  pc::flushKeys();

  pc::pushKey('a');                      // in the keyboard
  ASSERT_EQ(::write(p[1], "bc", 2), 2);  // typed, not read off the input yet
  pc::dropTypedKeys();
  EXPECT_EQ(pc::keysWaiting(), 0);
  EXPECT_EQ(machine.shown, "");  // dropping shows nothing by itself

  ASSERT_EQ(::write(p[1], "d", 1), 1);  // typed afterwards
  EXPECT_EQ(pc::getch(), 'd');

  ::close(p[1]);  // the input's end, too, is taken without a wait
  pc::dropTypedKeys();
  EXPECT_EQ(pc::keysWaiting(), 0);

  pc::setBackend(nullptr);
  ::close(p[0]);
}

// The machine's call to show the screen now goes to its back end, which a
// front end that paces its paints lets out unpaced; elsewhere it is nothing.
struct CountingBackend : pc::Backend {
  int64_t nowMs() override { return 0; }
  int64_t localWallMs() override { return 0; }
  void idle(int64_t) override {}
  void showNow() override { ++shows; }
  int shows = 0;
};

TEST(TypedKeys, ShowScreenNowAsksTheBackEnd) {
  CountingBackend b;
  pc::setBackend(&b);
  pc::showScreenNow();
  EXPECT_EQ(b.shows, 1);
  pc::setBackend(nullptr);
  pc::showScreenNow();  // the idle machine before start-up: nothing to show
}

}  // namespace
