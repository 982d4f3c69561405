// The gpsd endpoint against a stand-in gpsd on a loopback port chosen at run
// time: what it asks for, what reaches the port, and how it rides out a gpsd
// that goes away and comes back. No timing is asserted: waits poll until the
// data is there, with a generous bound.
#include "platform/host/gpsd_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/host/realtime_backend.h"
#include "platform/host/serial_host.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_reset.h"
#include "platform/machine/serial.h"
#include "real_time_wait.h"

namespace {

// gpsd as far as a client sees it: a listening socket on 127.0.0.1, one
// client at a time, what it was asked, what it says.
class FakeGpsd {
 public:
  FakeGpsd() { listen(0); }
  ~FakeGpsd() {
    dropClient();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }

  // gpsd stops (its clients are cut off) and starts again on the same port.
  void stop() {
    dropClient();
    ::close(listener_);
    listener_ = -1;
  }
  void start() { listen(port_); }

  bool accept() {
    if (client_ >= 0) return true;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return client_ >= 0;
  }
  bool connected() const { return client_ >= 0; }
  void say(const std::string& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), (ssize_t)bytes.size());
  }
  // What the client has sent so far.
  const std::string& heard() {
    char buf[512];
    ssize_t n;
    while (client_ >= 0 && (n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT)) > 0)
      heard_.append(buf, static_cast<size_t>(n));
    return heard_;
  }
  // The client hung up.
  bool hungUp() {
    char c;
    return client_ >= 0 && ::recv(client_, &c, 1, MSG_DONTWAIT) == 0;
  }
  void dropClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
    heard_.clear();
  }

 private:
  void listen(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener_, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::string heard_;
};

class GpsdLine : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::resetMachine();
    pc::setBackend(&machine);
  }
  void TearDown() override {
    pc::unbindAllPorts();
    pc::setBackend(nullptr);
  }
  pc::SerialEndpoint* bind(const std::string& text) {
    std::string error;
    auto ep = pc::makeEndpoint(text, &error);
    EXPECT_TRUE(ep) << error;
    pc::SerialEndpoint* raw = ep.get();
    pc::bindPort(1, std::move(ep));
    return raw;
  }
  // The GPS port opened as the logger opens it: 4800 baud, 7 bits, even parity.
  static void openGpsPort() {
    pc::InitializePort(1, 0, 760, 3, 0, 0, 1024, 128, 0);
    EXPECT_EQ(pc::SetPortCharacteristics(1, 6, 2, 2, 0, 4), 0);  // taken, and meaningless
    pc::SetTimeout(1, 0);
  }
  // Runs the machine until gpsd has a client that said what the line asks for.
  void untilAsked(FakeGpsd& gpsd, const std::string& command) {
    ASSERT_TRUE(within5s([&] {
      machine.idle(machine.nowMs() + 5);
      pc::BytesInReceiveBuffer(1);
      return gpsd.accept() && gpsd.heard() == command;
    })) << "gpsd heard: "
        << gpsd.heard();
  }
  // The bytes the port has received, once they stop coming.
  std::string received(size_t atLeast) {
    std::string got;
    within5s([&] {
      machine.idle(machine.nowMs() + 5);
      for (int c; (c = pc::GetByte(1)) >= 0;) got += static_cast<char>(c);
      return got.size() >= atLeast;
    });
    return got;
  }

  // What the port receives in ms of running (for what must not come).
  std::string receivedWithin(int64_t ms) {
    std::string got;
    for (const int64_t until = machine.nowMs() + ms; machine.nowMs() < until;) {
      machine.idle(machine.nowMs() + 5);
      for (int c; (c = pc::GetByte(1)) >= 0;) got += static_cast<char>(c);
    }
    return got;
  }

  pc::RealtimeBackend machine;
};

TEST_F(GpsdLine, PassesTheSentencesOfTheDeviceAskedFor) {
  FakeGpsd gpsd;
  const std::string text = "gpsd:127.0.0.1:" + std::to_string(gpsd.port()) + ":/dev/ttyUSB1";
  pc::SerialEndpoint* ep = bind(text);
  EXPECT_EQ(ep->health().kind, pc::EndpointHealth::Ready);  // the launch's try reached it
  EXPECT_EQ(pc::portStateText(1, machine.nowMs()), "ready");
  EXPECT_EQ(ep->describe(), text);
  ASSERT_TRUE(gpsd.accept());  // that try asked for nothing, and hung up
  EXPECT_TRUE(within5s([&] { return gpsd.hungUp(); }));
  EXPECT_EQ(gpsd.heard(), "");
  gpsd.dropClient();

  openGpsPort();
  untilAsked(gpsd, "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/ttyUSB1\"}\n");
  gpsd.say("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n$GPGGA,1,2*55\r\n{\"class\":\"WA");
  gpsd.say("TCH\"}\r\n\x7f\xff\r\n$GPGSA,A,3,,,1.5\r\n$GPGGA,3,");
  EXPECT_EQ(received(33), "$GPGGA,1,2*55\r\n$GPGSA,A,3,,,1.5\r\n");
  EXPECT_EQ(pc::portStateText(1, machine.nowMs()), "connected");

  // Commands cannot reach the receiver: the port says so, and drops them.
  EXPECT_FALSE(pc::portCanSend(1));
  pc::PutString(1, "$PASHS,POS\r\n");
  machine.idle(machine.nowMs() + 20);
  EXPECT_EQ(pc::BytesInTransmitBuffer(1), 0);
  EXPECT_EQ(gpsd.heard(), "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/ttyUSB1\"}\n");

  // Closing the port ends the connection.
  pc::UnInitializePort(1);
  EXPECT_TRUE(within5s([&] { return gpsd.hungUp(); }));
}

TEST_F(GpsdLine, WaitsForGpsdAndComesBackAfterARestart) {
  FakeGpsd gpsd;
  const int port = gpsd.port();
  gpsd.stop();  // not started yet
  pc::SerialEndpoint* ep = bind("gpsd:127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(ep->health().kind, pc::EndpointHealth::Waiting);
  EXPECT_EQ(ep->health().why, "gpsd at 127.0.0.1:" + std::to_string(port) + ": Connection refused");
  EXPECT_EQ(pc::portStateText(1, machine.nowMs()), "waiting for gpsd");
  EXPECT_EQ(pc::portStateText(1, machine.nowMs(), true), "waiting");

  openGpsPort();
  for (int i = 0; i < 20; ++i) machine.idle(machine.nowMs() + 5);
  EXPECT_EQ(ep->pollFd(), -1);  // nothing to wait on while gpsd is away
  gpsd.start();
  untilAsked(gpsd, "?WATCH={\"enable\":true,\"nmea\":true}\n");
  gpsd.say("$GPGGA,1,2*55\r\n");
  EXPECT_EQ(received(15), "$GPGGA,1,2*55\r\n");
  EXPECT_EQ(ep->health().kind, pc::EndpointHealth::Ready);

  // gpsd restarts in the middle of a sentence: its half is never passed on.
  gpsd.say("$GPGGA,3,");
  EXPECT_EQ(receivedWithin(100), "");
  gpsd.stop();
  EXPECT_TRUE(within5s([&] {
    machine.idle(machine.nowMs() + 5);
    pc::BytesInReceiveBuffer(1);
    return ep->health().kind == pc::EndpointHealth::Waiting;
  }));
  EXPECT_EQ(ep->health().why,
            "gpsd at 127.0.0.1:" + std::to_string(port) + ": gpsd closed the connection");
  gpsd.start();
  untilAsked(gpsd, "?WATCH={\"enable\":true,\"nmea\":true}\n");
  gpsd.say("4*51\r\n$GPGGA,5,6*55\r\n");
  EXPECT_EQ(received(15), "$GPGGA,5,6*55\r\n");
}

// A host name is looked up off the machine's path; each of its addresses is
// tried in turn (localhost may name ::1 first, where this gpsd does not listen).
TEST_F(GpsdLine, AHostByNameIsLookedUpAndEachAddressTried) {
  FakeGpsd gpsd;
  pc::SerialEndpoint* ep = bind("gpsd:localhost:" + std::to_string(gpsd.port()));
  EXPECT_EQ(ep->health().kind, pc::EndpointHealth::Ready) << ep->health().why;
  gpsd.accept();
  gpsd.dropClient();
  openGpsPort();
  untilAsked(gpsd, "?WATCH={\"enable\":true,\"nmea\":true}\n");
}

TEST_F(GpsdLine, AMalformedTextIsRefusedAndSaysWhy) {
  std::string error;
  EXPECT_FALSE(pc::makeEndpoint("gpsd:localhost:99999", &error));
  EXPECT_EQ(error, "gpsd:localhost:99999: the port must be a number from 1 to 65535, not '99999'");
}

}  // namespace
