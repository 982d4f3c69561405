// The host endpoints on real pseudo-terminals, in-process: a test plays the
// device (the master side) or the peer program (the slave side). No timing is
// asserted: waits poll until the data is there, with a generous bound.
#include "platform/host/serial_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/host/realtime_backend.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"
#include "platform/machine/serial.h"
#include "real_time_wait.h"

namespace {

// A pseudo-terminal whose master side the test holds: the "device".
struct PtyPair {
  PtyPair() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    char name[256];
    if (::ptsname_r(master, name, sizeof name) == 0) slave = name;
  }
  ~PtyPair() { closeMaster(); }
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void send(const std::string& s) const {
    ASSERT_EQ(::write(master, s.data(), s.size()), (ssize_t)s.size());
  }
  std::string receive() const {
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }
  int master = -1;
  std::string slave;
};

bool pollsReady(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

class HostSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::resetMachine();
    pc::setBackend(&machine);
    char tmpl[] = "/tmp/fieldlogger-serial-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    pc::unbindAllPorts();
    pc::setBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::unique_ptr<pc::SerialEndpoint> make(const std::string& endpointText) {
    std::string error;
    auto ep = pc::makeEndpoint(endpointText, &error);
    EXPECT_TRUE(ep) << error;
    return ep;
  }
  static void openMeterPort(int port) {
    pc::InitializePort(port, 0, 1016, 4, 0, 0, 1024, 2048, 0);
    pc::SetPortCharacteristics(port, 7, 0, 3, 0, 0);
  }
  // Reads one string through the kit, retrying its time-outs until one comes.
  static std::string kitString(int port) {
    std::string got;
    within5s([&] {
      char buf[32];
      if (pc::GetString(port, 20, buf) > 0) got = buf;
      return !got.empty();
    });
    return got;
  }

  pc::RealtimeBackend machine;
  std::string dir;
};

TEST_F(HostSerial, DeviceGetsTheLineSettingsAndCarriesBytesBothWays) {
  PtyPair dev;
  ASSERT_FALSE(dev.slave.empty());
  pc::bindPort(0, make(dev.slave));
  openMeterPort(0);
  pc::SetTimeout(0, 3);

  int probe = ::open(dev.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(probe, &t), 0);
  EXPECT_EQ(::cfgetispeed(&t), B9600);
  EXPECT_EQ(::cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_TRUE((t.c_cflag & (CLOCAL | CREAD)) == (CLOCAL | CREAD));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
  EXPECT_FALSE(t.c_oflag & OPOST);

  // The speed of another format reaches the device too. (A pseudo-terminal
  // keeps 8 bits without parity whatever it is told: the flags of other
  // formats are checked on termiosForLine below.)
  pc::SetPortCharacteristics(0, 8, 2, 2, 1, 4);
  ASSERT_EQ(::tcgetattr(probe, &t), 0);
  EXPECT_EQ(::cfgetispeed(&t), B19200);
  ::close(probe);
  openMeterPort(0);
  pc::SetTimeout(0, 3);

  dev.send("T$-0123\r\nT$-0124\r\n");
  EXPECT_EQ(kitString(0), "T$-0123");
  EXPECT_EQ(kitString(0), "T$-0124");

  pc::PutString(0, "$PASHS,POS\r\n");
  std::string out;
  EXPECT_TRUE(within5s([&] {
    out += dev.receive();
    return out.size() >= 12;
  }));
  EXPECT_EQ(out, "$PASHS,POS\r\n");
}

TEST(HostSerialLine, KitCodesBecomeTermiosFlags) {
  struct Case {
    pc::LineSettings line;
    speed_t speed;
    tcflag_t size, flags;
  };
  const Case cases[] = {
      {{9600, 8, 0, 1, 0}, B9600, CS8, 0},
      {{19200, 7, 2, 2, 4}, B19200, CS7, PARENB | CSTOPB},
      {{1200, 8, 1, 1, 4}, B1200, CS8, PARENB | PARODD},
      {{4800, 8, 3, 1, 4}, B4800, CS8, PARENB | PARODD | CMSPAR},
      {{2400, 5, 4, 1, 4}, B2400, CS5, PARENB | CMSPAR},
      {{115200, 6, 0, 2, 0}, B115200, CS6, CSTOPB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.baud);
    termios t{};
    t.c_cflag = CRTSCTS | PARENB | CS8;  // left over from whoever used the device before
    t.c_iflag = IXON | IXOFF | ICRNL;
    t.c_lflag = ICANON | ECHO;
    pc::termiosForLine(t, c.line);
    EXPECT_EQ(::cfgetispeed(&t), c.speed);
    EXPECT_EQ(::cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), c.flags);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INPCK));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
  }
}

// A wheel pulse between two looks of the program still reaches it as a change.
TEST(HostSerialLine, DsrPulsesBetweenLooksAreNotMissed) {
  struct Look {
    bool level, moved, told;
  };
  const Look looks[] = {
      {false, false, false},
      {true, true, true},  // an ordinary tick, seen at its level
      {false, true, false},
      {false, true, true},  // on and off again between two looks: told "on" once
      {false, false, false},
      {true, true, true},
      {true, true, false},  // off and on again while it looked on: told "off" once
      {true, false, true},
      {true, false, true},  // no count: only the level
  };
  pc::DsrLatch latch;
  int i = 0;
  for (const auto& l : looks) {
    SCOPED_TRACE(i++);
    EXPECT_EQ(latch.look(l.level, l.moved), l.told);
  }
}

TEST_F(HostSerial, APseudoTerminalHasNoDsr) {
  PtyPair dev;
  pc::bindPort(0, make(dev.slave));
  openMeterPort(0);
  EXPECT_EQ(pc::IsDsr(0), 0);
}

TEST_F(HostSerial, APulledDeviceGoesQuietAndAReopenTriesAgain) {
  auto dev = std::make_unique<PtyPair>();
  std::string link = dir + "/ttyUSB0";
  ASSERT_EQ(::symlink(dev->slave.c_str(), link.c_str()), 0);
  auto owned = make(link);
  pc::SerialEndpoint* ep = owned.get();
  pc::bindPort(0, std::move(owned));
  openMeterPort(0);
  ASSERT_GE(ep->pollFd(), 0);

  dev->send("T$");
  std::string got;
  uint8_t buf[64];
  ASSERT_TRUE(within5s([&] {
    machine.idle(machine.nowMs() + 1);  // reads follow the machine's poll
    got.append(reinterpret_cast<char*>(buf), ep->read(buf, sizeof buf, 0));
    return got == "T$";
  }));

  dev.reset();  // the adapter is pulled out
  EXPECT_TRUE(within5s([&] {
    machine.idle(machine.nowMs() + 1);
    ep->read(buf, sizeof buf, 0);
    return ep->pollFd() < 0;
  }));
  EXPECT_EQ(ep->health().kind, pc::EndpointHealth::Waiting);
  EXPECT_EQ(ep->read(buf, sizeof buf, 0), 0u);
  EXPECT_EQ(pc::BytesInReceiveBuffer(0), 0);
  pc::PortWait fds[4];
  EXPECT_EQ(pc::portWaits(fds, 4), 0);

  // Re-opening the port while the device is missing still gives a quiet port.
  ::unlink(link.c_str());
  openMeterPort(0);
  EXPECT_LT(ep->pollFd(), 0);
  EXPECT_EQ(pc::BytesInReceiveBuffer(0), 0);

  // Plugged in again: the next open finds it.
  PtyPair again;
  ASSERT_EQ(::symlink(again.slave.c_str(), link.c_str()), 0);
  openMeterPort(0);
  pc::SetTimeout(0, 3);
  EXPECT_GE(ep->pollFd(), 0);
  again.send("T$-0125\r\n");
  EXPECT_EQ(kitString(0), "T$-0125");
}

// What the launcher and the status line are told of a device.
TEST_F(HostSerial, ADeviceSaysHowItStands) {
  auto missing = make(dir + "/ttyUSB9");
  EXPECT_EQ(missing->health().kind, pc::EndpointHealth::Waiting);
  EXPECT_EQ(missing->health().why, dir + "/ttyUSB9: No such file or directory");

  PtyPair dev;
  auto first = make(dev.slave);
  EXPECT_EQ(first->health().kind, pc::EndpointHealth::Ready);
  auto second = make(dev.slave);  // the first holds the device's lock
  EXPECT_EQ(second->health().kind, pc::EndpointHealth::Held);
  EXPECT_NE(second->health().why.find("in use by another program"), std::string::npos);

  pc::LineSettings odd;
  odd.baud = 12345;  // no such speed: refused, and said so
  EXPECT_FALSE(first->setLine(odd));
  EXPECT_EQ(first->health().kind, pc::EndpointHealth::Refused);
  EXPECT_EQ(first->health().why, "12345 8N1 refused: no such speed");
  pc::LineSettings fast;
  fast.baud = 115200;
  EXPECT_TRUE(first->setLine(fast));
  EXPECT_EQ(first->health().kind, pc::EndpointHealth::Ready);
  first.reset();  // the lock goes with the program that held it
  EXPECT_EQ(make(dev.slave)->health().kind, pc::EndpointHealth::Ready);
}

TEST_F(HostSerial, AMissingDeviceIsAQuietPort) {
  pc::bindPort(0, make(dir + "/no-such-device"));
  openMeterPort(0);
  pc::SetTimeout(0, 1);
  char buf[32];
  EXPECT_EQ(pc::GetString(0, 20, buf), 0);
  EXPECT_EQ(pc::IsDsr(0), 0);
  EXPECT_EQ(pc::PutByte(0, '$'), 0);
  pc::PortWait fds[4];
  EXPECT_EQ(pc::portWaits(fds, 4), 0);
}

TEST_F(HostSerial, PtyEndpointLinksItsSlaveAndCarriesBytesBothWays) {
  std::string link = dir + "/meter";
  auto owned = make("pty:" + link);
  ASSERT_TRUE(owned);
  pc::SerialEndpoint* ep = owned.get();
  std::string slave = ep->describe();
  EXPECT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), slave);
  pc::bindPort(1, std::move(owned));
  openMeterPort(1);
  pc::SetTimeout(1, 3);

  // No peer yet: the master must not poll ready (a hang-up would spin the machine).
  EXPECT_FALSE(pollsReady(ep->pollFd()));

  int peer = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::write(peer, "T$-0123\r\n", 9), 9);
  EXPECT_EQ(kitString(1), "T$-0123");
  pc::PutString(1, "+\r");
  std::string out;
  EXPECT_TRUE(within5s([&] {
    char buf[64];
    ssize_t n = ::read(peer, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    return out.size() >= 2;
  }));
  EXPECT_EQ(out, "+\r");  // raw: no echo, no CR translation
  ::close(peer);
  EXPECT_FALSE(pollsReady(ep->pollFd()));  // the peer left: still no hang-up

  // Bytes written while the program has the port closed wait in the kernel.
  pc::UnInitializePort(1);
  peer = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::write(peer, "T$-0124\r\n", 9), 9);
  openMeterPort(1);
  pc::SetTimeout(1, 3);
  EXPECT_EQ(kitString(1), "T$-0124");
  ::close(peer);

  pc::unbindAllPorts();
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(HostSerial, PtyLinkReplacesASymlinkButNeverAFile) {
  std::string stale = dir + "/stale";
  ASSERT_EQ(::symlink("/dev/pts/nonexistent", stale.c_str()), 0);
  auto ep = make("pty:" + stale);
  ASSERT_TRUE(ep);
  EXPECT_EQ(std::filesystem::read_symlink(stale).string(), ep->describe());

  std::string file = dir + "/notes.txt";
  std::ofstream(file) << "field notes";
  std::string error;
  EXPECT_FALSE(pc::makeEndpoint("pty:" + file, &error));
  EXPECT_NE(error.find(file), std::string::npos) << error;
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "field notes");
}

TEST_F(HostSerial, AFullReceiveBufferLeavesThePollSetUntilTheProgramReads) {
  PtyPair dev;
  pc::bindPort(0, make(dev.slave));
  openMeterPort(0);
  std::string chunk(1024, 'x');
  size_t sent = 0;
  pc::PortWait fds[4];
  // Fill the kit's buffer and then the kernel's behind it.
  ASSERT_TRUE(within5s([&] {
    ssize_t n = ::write(dev.master, chunk.data(), chunk.size());
    if (n > 0) sent += static_cast<size_t>(n);
    machine.idle(machine.nowMs());
    pc::pumpPorts();
    return sent > 70000 && pc::portWaits(fds, 4) == 0;
  }));
  EXPECT_TRUE(pollsReady(pc::portEndpoint(0)->pollFd()));  // data still in the kernel

  // Reading makes room, and the port is waited on again.
  int got = 0;
  pc::SetTimeout(0, 0);
  while (pc::GetByte(0) >= 0) ++got;
  EXPECT_GT(got, 65000);
  EXPECT_EQ(pc::portWaits(fds, 4), 1);
}

TEST_F(HostSerial, OutputThatDoesNotFitWaitsAndGoesOutInOrder) {
  auto owned = make("pty");
  pc::SerialEndpoint* ep = owned.get();
  std::string slave = ep->describe();
  pc::bindPort(0, std::move(owned));
  openMeterPort(0);
  int peer = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(peer, 0);

  // Nobody reads: the kernel fills, then the endpoint's queue, then PutByte refuses.
  int accepted = 0;
  while (accepted < 1000000 && pc::PutByte(0, accepted % 251) == 0) ++accepted;
  EXPECT_LT(accepted, 1000000);
  EXPECT_GT(pc::BytesInTransmitBuffer(0), 0);

  std::string out;
  EXPECT_TRUE(within5s([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(peer, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    pc::BytesInTransmitBuffer(0);  // lets the kit push its queue
    return static_cast<int>(out.size()) == accepted;
  }));
  EXPECT_EQ(pc::BytesInTransmitBuffer(0), 0);
  ASSERT_EQ(static_cast<int>(out.size()), accepted);
  for (int i = 0; i < accepted; ++i)
    if (static_cast<unsigned char>(out[i]) != i % 251) {
      ADD_FAILURE() << "byte " << i << " out of order";
      break;
    }
  ::close(peer);
}

}  // namespace
