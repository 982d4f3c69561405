// A device held by another program is named with its holder: helper
// processes hold pseudo-terminals (a lock, an exclusive open) and files
// (lock files, plain opens) the way serial programs and gpsd do.
#include "platform/host/port_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/host/serial_host.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"

namespace {

enum class Hold { Lock, Exclusive, Open };

// A process named `name` that holds path as told until it is let go.
class Holder {
 public:
  Holder(const std::string& path, const char* name, Hold how) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::prctl(PR_SET_NAME, name);
      int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      bool held = fd >= 0;
      if (held && how == Hold::Lock) held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (held && how == Hold::Exclusive) held = ::ioctl(fd, TIOCEXCL) == 0;
      char c = held ? '1' : '0';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);  // until the test lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = '0';
    held_ = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
  }
  ~Holder() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  int pid() const { return pid_; }
  bool held() const { return held_; }

 private:
  int pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// A pseudo-terminal: its slave plays the serial device.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    char name[256];
    if (::ptsname_r(master, name, sizeof name) == 0) slave = name;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string slave;
};

class PortHolders : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::resetMachine();
    char tmpl[] = "/tmp/fieldlogger-holder-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    pc::unbindAllPorts();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static pc::EndpointHealth healthOf(const std::string& device) {
    std::string error;
    auto ep = pc::makeEndpoint(device, &error);
    EXPECT_TRUE(ep) << error;
    return ep ? ep->health() : pc::EndpointHealth{};
  }
  std::string dir;
};

TEST_F(PortHolders, ALockedDeviceNamesItsHolder) {
  Pty pty;
  Holder holder(pty.slave, "meterlog", Hold::Lock);
  ASSERT_TRUE(holder.held());
  const pc::EndpointHealth h = healthOf(pty.slave);
  EXPECT_EQ(h.kind, pc::EndpointHealth::Held);
  EXPECT_EQ(h.why, pty.slave + ": in use by another program: meterlog (pid " +
                       std::to_string(holder.pid()) + ") holds the device's lock");
  EXPECT_EQ(h.holder, "meterlog");

  std::string error;
  pc::bindPort(0, pc::makeEndpoint(pty.slave, &error));
  EXPECT_EQ(pc::portStateText(0, 0), "held by meterlog");
  EXPECT_EQ(pc::portStateText(0, 0, true), "held");
}

// gpsd opens its devices exclusively: another open fails with EBUSY, but
// root's succeeds, and is refused all the same.
TEST_F(PortHolders, AnExclusiveOpenNamesItsHolderAndGpsdGetsAdvice) {
  Pty pty;
  Holder holder(pty.slave, "gpsd", Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  const pc::EndpointHealth h = healthOf(pty.slave);
  EXPECT_EQ(h.kind, pc::EndpointHealth::Held);
  EXPECT_EQ(h.why, pty.slave + ": in use by another program: gpsd (pid " +
                       std::to_string(holder.pid()) + ") has it open exclusively");
  EXPECT_EQ(h.holder, "gpsd");
  const std::string advice = pc::gpsdAdvice(2);
  EXPECT_NE(advice.find("--com2=gpsd"), std::string::npos) << advice;
  EXPECT_NE(advice.find("sudo systemctl stop gpsd.socket gpsd"), std::string::npos) << advice;
  EXPECT_NE(advice.find("USBAUTO=\"false\" in /etc/default/gpsd"), std::string::npos) << advice;
}

// A user who may not look into the holder's descriptors (gpsd runs as
// another user) gets EBUSY, and the running gpsd named as the likely holder.
TEST_F(PortHolders, AHiddenExclusiveHolderIsGuessedWhenGpsdRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  Pty pty;
  ASSERT_EQ(::chown(pty.slave.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  Holder holder(pty.slave, "gpsd", Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::string why = "cannot become nobody";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      std::string error;
      auto ep = pc::makeEndpoint(pty.slave, &error);
      why = ep ? ep->health().why + "|" + ep->health().holder : error;
    }
    (void)!::write(said[1], why.data(), why.size());
    ::_exit(0);
  }
  ::close(said[1]);
  std::string why;
  char buf[512];
  for (ssize_t n; (n = ::read(said[0], buf, sizeof buf)) > 0;) why.append(buf, n);
  ::close(said[0]);
  ::waitpid(child, nullptr, 0);
  const std::string start =
      pty.slave + ": in use by another program: it has the device open exclusively; gpsd (pid ";
  EXPECT_EQ(why.rfind(start, 0), 0u) << why;
  EXPECT_NE(why.find(") is running and opens the devices it serves so|gpsd"), std::string::npos)
      << why;
}

TEST_F(PortHolders, LockFilesCountWhileTheirProgramRuns) {
  const std::string device = dir + "/ttyUSB7";
  std::ofstream(device) << "";
  const std::string locks = dir + "/lock";
  std::filesystem::create_directory(locks);
  const pc::HolderSources sources{"/proc", {dir + "/none", locks}};
  auto writeLock = [&](const std::string& bytes) {
    std::ofstream(locks + "/LCK..ttyUSB7", std::ios::binary) << bytes;
  };

  Pty pty;  // what the helper holds does not matter here: it runs
  Holder running(pty.slave, "minicom", Hold::Open);
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", running.pid());
  writeLock(text);
  pc::PortHolder h = pc::lockFileHolder(device, sources);
  EXPECT_EQ(h.how, pc::PortHolder::LockFile);
  EXPECT_EQ(pc::heldMessage(device, h), device + ": in use by another program: minicom (pid " +
                                            std::to_string(running.pid()) +
                                            ") holds its lock file " + locks + "/LCK..ttyUSB7");
  const int pid = running.pid();
  writeLock(std::string(reinterpret_cast<const char*>(&pid), sizeof pid));  // older programs
  EXPECT_EQ(pc::lockFileHolder(device, sources).pid, pid);
  // A binary pid whose low byte reads as a digit ('4' in 1076) is still binary.
  const int digitLow = 0x400 | '4';
  const std::string bytes(reinterpret_cast<const char*>(&digitLow), sizeof digitLow);
  writeLock(bytes);
  EXPECT_EQ(pc::lockFilePid(locks + "/LCK..ttyUSB7"), digitLow);

  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
  writeLock(text);  // this program's own
  EXPECT_EQ(pc::lockFileHolder(device, sources).how, pc::PortHolder::None);
  int gone = 0;
  {
    Holder ended(pty.slave, "cu", Hold::Open);
    gone = ended.pid();
  }
  std::snprintf(text, sizeof text, "%10d\n", gone);
  writeLock(text);  // stale: its program has ended
  EXPECT_EQ(pc::lockFileHolder(device, sources).how, pc::PortHolder::None);
}

// What a listing finds: a lock before a mere open, and nothing at all.
TEST_F(PortHolders, AnyHolderByLockOrOpenDescriptor) {
  const std::string device = dir + "/ttyACM0";
  std::ofstream(device) << "";
  EXPECT_EQ(pc::anyHolder(device).how, pc::PortHolder::None);
  {
    Holder reader(device, "cat", Hold::Open);
    const pc::PortHolder h = pc::anyHolder(device);
    EXPECT_EQ(h.how, pc::PortHolder::Open);
    EXPECT_EQ(h.pid, reader.pid());
    EXPECT_EQ(pc::inUseText(h), "in use by another program: cat (pid " +
                                    std::to_string(reader.pid()) + ") has it open");
  }
  Holder locker(device, "picocom", Hold::Lock);
  const pc::PortHolder h = pc::anyHolder(device);
  EXPECT_EQ(h.how, pc::PortHolder::Lock);
  EXPECT_EQ(h.pid, locker.pid());
  EXPECT_EQ(h.command, "picocom");
}

}  // namespace
