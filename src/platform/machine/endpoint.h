// What a serial port is connected to. The kit talks to an endpoint without
// knowing whether it is a device, a pseudo-terminal or a simulation.
//
// The kit holds the port's transmit buffer; an endpoint takes bytes from it
// only as fast as its line carries them, and says how many it has taken that
// are still on their way (the kernel's queue, the byte in the UART).
//
// Line settings (speed and format) are asked for with setLine(), which
// answers whether the endpoint took them: a device that refuses a speed keeps
// the settings it had, and the kit's SetBaud and SetPortCharacteristics then
// fail. Before any change the kit drains the line: everything taken for
// sending has gone out at the old settings. A simulated peer sees the line's
// speed through open() and setLine() (LineSettings::baud) and should take a
// byte time at that speed, ten bits a byte (byteTimeUs), in both directions.
#pragma once
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;
  int parity = 0;  // kit parity code
  int stopBits = 1;
  int protocol = 0;  // kit flow-control code
};

// "9600 8N1", "19200 7E2": for messages.
std::string describeLine(const LineSettings& line);

// Microseconds one byte takes on the line: a start bit, eight data bits and a
// stop bit (ten bits), whatever the format.
constexpr int64_t byteTimeUs(int baud) {
  return baud > 0 ? (10'000'000 + baud - 1) / baud : 0;
}

// The transmit FIFO of the field computer's UART (a 16550): bytes there have
// left the kit's buffer, so that a program keeping "fewer than 2 bytes in the
// transmit buffer" keeps the line busy. BytesInTransmitBuffer counts the
// kit's buffer and what the line holds beyond these.
constexpr size_t kUartFifo = 16;

// How the endpoint stands, for the launcher's messages and the status line.
struct EndpointHealth {
  enum Kind {
    Ready,    // usable
    Waiting,  // the device is not there (yet): every open tries again
    Denied,   // no permission to open it
    Held,     // another program holds it
    Refused,  // it refused the line settings asked for last
  };
  EndpointHealth() = default;
  EndpointHealth(Kind k, std::string reason) : kind(k), why(std::move(reason)) {}
  Kind kind = Ready;
  std::string why;     // the host's reason, with the fix where there is one
  std::string holder;  // Held: the program that holds it ("gpsd"), where the host says
  // A line reached through a service rather than a device ("gpsd"): it is
  // waited for by that name, and "connected" when it carries bytes.
  std::string service;
};

class SerialEndpoint {
 public:
  virtual ~SerialEndpoint() = default;
  // The program initialised or released the port.
  virtual void open(const LineSettings& line) { (void)line; }
  virtual void close() {}
  // New line settings; false (and the old ones kept) when refused.
  virtual bool setLine(const LineSettings& line) {
    (void)line;
    return true;
  }
  // Bytes that have arrived by now (never blocks).
  virtual size_t read(uint8_t* buf, size_t n, int64_t nowMs) = 0;
  // Offers bytes to the line; returns how many it took (0 when it has no
  // room now). Never blocks.
  virtual size_t write(const uint8_t* buf, size_t n, int64_t nowMs) = 0;
  // Bytes taken by write() that have not left the line yet; discarding them.
  virtual size_t pendingOutput(int64_t nowMs) const {
    (void)nowMs;
    return 0;
  }
  virtual void discardOutput() {}
  // Blocks until what write() took has left the line, where the host can
  // wait for that (tcdrain); simulated lines report pendingOutput() instead.
  virtual void drainOutput() {}
  virtual bool dsr(int64_t nowMs) = 0;
  // A host file descriptor to wait on, or -1; what poll() said of it. The
  // machine is woken only when more comes on it (edge-triggered): after
  // polled(), read() takes all there is (until a host read comes short,
  // as the kit reads while it has room) and write() offers the line all it
  // takes.
  virtual int pollFd() const { return -1; }
  virtual void polled(short revents) { (void)revents; }
  // A number that changes whenever pollFd() names a descriptor opened anew
  // (which may have the number of one closed before), for waits that
  // register descriptors with the kernel once: newDescriptorSerial() for
  // each descriptor the endpoint opens.
  virtual uint64_t pollFdSerial() const { return 0; }
  // Machine time (ms) at which something next changes on the line (a byte
  // arrives or leaves, DSR moves), or -1.
  virtual int64_t nextEventMs(int64_t nowMs) const {
    (void)nowMs;
    return -1;
  }
  // A description for messages ("/dev/ttyUSB0", "sim:meter").
  virtual std::string describe() const = 0;
  // The name the status line shows: what the operator knows the port by
  // (the link of "pty:LINK"); by default describe().
  virtual std::string label() const { return describe(); }
  virtual EndpointHealth health() const { return {}; }
  // False for a line that carries nothing the program sends (a receiver
  // reached through gpsd): what is written to it is dropped.
  virtual bool sends() const { return true; }
};

// Endpoints are made from the --comN= texts (makeEndpoint() of the host's
// serial devices, which know device paths and "pty"); other kinds
// ("sim:meter") are registered here by the simulation.
using EndpointFactory =
    std::function<std::unique_ptr<SerialEndpoint>(const std::string& endpointText)>;
// What --help says of a kind: how it is written, what it is, its options.
struct EndpointOptionHelp {
  std::string syntax, what;  // "seed=N", "the noise of the survey"
};
struct EndpointKindHelp {
  std::string syntax, what;  // "sim:meter[:OPTION...]", "the built-in simulated VX57"
  std::vector<EndpointOptionHelp> options;
};
void registerEndpointKind(const std::string& prefix, EndpointFactory factory,
                          EndpointKindHelp help = {});
// The help of the registered kinds, in the order they were registered.
const std::vector<EndpointKindHelp>& endpointKindHelp();
// The endpoint of a registered kind whose prefix the text has; *known says
// whether one had it (the endpoint is null when its factory refused the text).
std::unique_ptr<SerialEndpoint> makeRegisteredEndpoint(const std::string& endpointText,
                                                       bool* known);

// Binds a port (0..3) to an endpoint; the machine owns it from then on.
void bindPort(int port, std::unique_ptr<SerialEndpoint> endpoint);
SerialEndpoint* portEndpoint(int port);
void unbindAllPorts();

// For the back ends. Moves bytes between the endpoints of open ports and
// the kit's buffers (the machine does it at each wake, machine.h).
void pumpPorts();
// Earliest time an endpoint of an open port changes, or -1.
int64_t nextDeviceEventMs();
// What the open ports wait on: each endpoint's host descriptor, for POLLIN
// while the receive buffer has room and POLLOUT while the transmit buffer
// waits for the line, and its serial (SerialEndpoint::pollFdSerial).
// Returns how many were stored.
// A serial for a descriptor an endpoint has just opened (SerialEndpoint::pollFdSerial),
// never given before.
uint64_t newDescriptorSerial();
struct PortWait {
  int fd = -1;
  short events = 0;
  uint64_t serial = 0;
};
int portWaits(PortWait* waits, int max);
// What came on them (poll()'s revents for the waits of the last portWaits(), in its order).
void portsReady(const short* revents, int n);

// How a port stands, in the words of the status line, the launcher and the
// headless front end: "open", "no data", "ready", "waiting for the device",
// "held by gpsd", ... (empty for a port bound to nothing); brief, the same
// said shortly where room is short ("waiting", "held"); well: nothing needs
// the user's eye ("ready", "open", "connected"), so that a short line may
// leave the state out.
struct PortState {
  std::string text, brief;
  bool well = true;
};
PortState portState(int port, int64_t nowMs);
std::string portStateText(int port, int64_t nowMs, bool brief = false);
// Machine time at which portStateText() next changes by itself, or -1.
int64_t portStateChangeMs(int64_t nowMs);
constexpr int64_t kNoDataAfterMs = 2000;

// Sees every byte a port receives and sends, and the port's own events
// ("open 9600 8N1", "line 19200 8N1", "close", "dsr on"): the trace.
class PortTap {
 public:
  virtual ~PortTap() = default;
  virtual void received(int port, const uint8_t* bytes, size_t n, int64_t ms) = 0;
  virtual void sent(int port, const uint8_t* bytes, size_t n, int64_t ms) = 0;
  virtual void event(int port, const std::string& what, int64_t ms) = 0;
};
void setPortTap(PortTap* tap);

// Controls that front ends offer for simulated devices (trigger, marker, wheel).
struct Control {
  std::string name;         // "trigger", "marker", "wheel", "autowheel"
  std::string description;  // for --help and the README
  std::function<void()> action;
};
void registerControl(Control control);
bool runControl(const std::string& name);
void clearControls();

}  // namespace pc
