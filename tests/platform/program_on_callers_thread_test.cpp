// The simulated machine with the program on the test's own thread (as the
// fuzz targets run it): the same lockstep, step for step, as with the
// program on a thread of its own; a halt unwinds it, and a machine reset
// runs the next program from power-on as a new machine would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/serial.h"
#include "scripted_line.h"
#include "sim_machine.h"

namespace {

struct Step {
  int64_t atMs;
  int got;
  bool operator==(const Step&) const = default;
};

// A program that waits on the clock and on a line, and what it saw when.
std::vector<Step> runWaits(pc::ProgramRuns runs, std::thread::id* programThread) {
  SimMachine m(runs);
  auto* line = m.attach(0, std::make_unique<ScriptedLine>());
  line->sendAt(250, "ab");
  std::vector<Step> steps;
  m.start([&] {
    *programThread = std::this_thread::get_id();
    pc::InitializePort(0, 0, 1016, 4, 0, 0, 1024, 2048, 0);
    pc::SetTimeout(0, 9);
    pc::delay(100);
    steps.push_back({pc::backend().nowMs(), 0});
    for (int i = 0; i < 3; ++i) {
      const int got = pc::GetByte(0);
      steps.push_back({pc::backend().nowMs(), got});
    }
    pc::delay(1000);
    steps.push_back({pc::backend().nowMs(), 0});
  });
  EXPECT_TRUE(m.waitForEnd(5000));
  return steps;
}

TEST(ProgramOnCallersThread, WaitsStepForStepAsOnItsOwnThread) {
  std::thread::id own, callers;
  const std::vector<Step> onItsOwn = runWaits(pc::ProgramRuns::OnItsOwnThread, &own);
  const std::vector<Step> onCallers = runWaits(pc::ProgramRuns::OnCallersThread, &callers);
  EXPECT_EQ(onCallers, onItsOwn);
  ASSERT_EQ(onCallers.size(), 5u);
  EXPECT_EQ(onCallers[1].got, 'a');
  EXPECT_EQ(onCallers[1].atMs, 250);
  EXPECT_EQ(onCallers[3].got, -1);  // the port's time-out
  EXPECT_NE(own, std::this_thread::get_id());
  EXPECT_EQ(callers, std::this_thread::get_id());
}

TEST(ProgramOnCallersThread, TheLoggerShowsTheSameScreensAndAResetStartsAfresh) {
  auto toUploadBox = [](SimMachine& m) {
    m.start();
    EXPECT_TRUE(m.waitForText("Upload Files"));
    m.press(Key::Down, 4);
    m.press(Key::Enter);
    m.advance(1500);
    return m.dump();
  };
  std::string onItsOwn;
  {
    SimMachine m;
    m.writeFile("A.R57", std::string(74, 'a'));
    onItsOwn = toUploadBox(m);
  }
  SimMachine m(pc::ProgramRuns::OnCallersThread);
  for (int run = 0; run < 2; ++run) {
    m.writeFile("A.R57", std::string(74, 'a'));
    EXPECT_EQ(toUploadBox(m), onItsOwn) << "run " << run;
    m.writeFile("LEFT.TXT", "from the run before");
    m.reset();
    EXPECT_FALSE(m.fileExists("LEFT.TXT"));
    EXPECT_FALSE(m.fileExists("A.R57"));
    EXPECT_EQ(m.now(), 0);
  }
}

TEST(ProgramOnCallersThread, AHaltUnwindsTheProgramFromItsWait) {
  SimMachine m(pc::ProgramRuns::OnCallersThread);
  bool unwound = false;
  m.start([&] {
    struct Guard {
      bool* flag;
      ~Guard() { *flag = true; }
    } guard{&unwound};
    pc::delay(1000000);
  });
  m.advance(50);
  EXPECT_FALSE(m.ended());
  m.backend().halt();
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(m.ended());
}

}  // namespace
