// The host sleep inhibitor, with a stand-in for systemd-inhibit that records
// its arguments and then waits like the real one.
#include "platform/host/sleep_inhibit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "real_time_wait.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Running means alive and not a zombie waiting to be collected.
bool running(int pid) {
  // A process that has ended and been collected has no stat entry, so the read fails and it counts
  // as not running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name in parentheses may itself hold spaces or a ')', so the last ')' is the one that ends
  // it. In "12 (sleep) S 1" it is at index 9 and the state letter at 11.
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class SleepInhibit : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/fieldlogger-inhibit-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir = made;
    program = dir + "/inhibit";
    bus = dir + "/system_bus_socket";
    // The rename makes args appear only once complete, so a test that sees it can read it at once.
    // exec keeps the shell's pid for sleep. The temporary stream closes the script before anything
    // runs it.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << dir << "/args.tmp\nmv "
                           << dir << "/args.tmp " << dir << "/args\nexec sleep 60\n";
    ::chmod(program.c_str(), 0755);
  }
  void TearDown() override {
    // The inhibitor's state lives outside the fixture, so it is released here, even after a failed
    // assertion, before the directory goes.
    pc::holdOffHostSleep(false);
    pc::disableHostSleepInhibitor();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, program, bus;
};

TEST_F(SleepInhibit, HeldWhileTheRunLastsWithFixedArguments) {
  // An empty ordinary file is enough to count as the bus here.
  std::ofstream(bus) << "";
  pc::enableHostSleepInhibitor("VX57alg", program, bus);
  pc::holdOffHostSleep(true);
  EXPECT_TRUE(pc::hostSleepHeldOff());
  int pid = pc::hostSleepInhibitorPid();
  ASSERT_GT(pid, 0);
  // The script runs in its own process, so its arguments may appear after the pid is known.
  ASSERT_TRUE(within5s([&] { return std::filesystem::exists(dir + "/args"); }));
  EXPECT_EQ(slurp(dir + "/args"),
            "--what=sleep:idle\n--who=VX57alg\n--why=logging a survey\n--mode=block\nsleep\n"
            "infinity\n");
  pc::holdOffHostSleep(true);  // asked again while held: still the one inhibitor
  EXPECT_EQ(pc::hostSleepInhibitorPid(), pid);

  pc::holdOffHostSleep(false);
  EXPECT_FALSE(pc::hostSleepHeldOff());
  // The pid is forgotten at once, though the process may still be ending; the copy taken earlier
  // lets the wait below follow it.
  EXPECT_EQ(pc::hostSleepInhibitorPid(), -1);
  EXPECT_TRUE(within5s([&] {
    pc::holdOffHostSleep(false);  // collects it without waiting
    return !running(pid);
  }));
}

TEST_F(SleepInhibit, NothingStartsWithoutABusOrWhenNotEnabled) {
  pc::enableHostSleepInhibitor("VX57alg", program, dir + "/no-bus");
  pc::holdOffHostSleep(true);
  EXPECT_TRUE(pc::hostSleepHeldOff());  // the run's bookkeeping still says held
  EXPECT_EQ(pc::hostSleepInhibitorPid(), -1);
  pc::holdOffHostSleep(false);

  // With the bus now present, only the disabling can account for no inhibitor starting.
  std::ofstream(bus) << "";
  pc::disableHostSleepInhibitor();  // as on the simulated machines of the tests
  pc::holdOffHostSleep(true);
  EXPECT_EQ(pc::hostSleepInhibitorPid(), -1);
}

}  // namespace
