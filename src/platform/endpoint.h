// What a serial port is connected to. The kit talks to an endpoint without
// knowing whether it is a device, a pseudo-terminal or a simulation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pc {

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;
  int parity = 0;  // kit parity code
  int stopBits = 1;
  int protocol = 0;  // kit flow-control code
};

class SerialEndpoint {
 public:
  virtual ~SerialEndpoint() = default;
  // The port was initialised or released by the program.
  virtual void open(const LineSettings& line) { (void)line; }
  virtual void configure(const LineSettings& line) { (void)line; }
  virtual void close() {}
  // Bytes that have arrived by now (never blocks).
  virtual size_t read(uint8_t* buf, size_t n, int64_t nowMs) = 0;
  // Sends bytes; returns how many were taken. A call with n = 0 only pushes
  // out what an earlier call left queued.
  virtual size_t write(const uint8_t* buf, size_t n, int64_t nowMs) = 0;
  // Bytes taken by write() that have not gone out yet; discarding them.
  virtual size_t pendingOutput() const { return 0; }
  virtual void discardOutput() {}
  virtual bool dsr(int64_t nowMs) = 0;
  // A host file descriptor to wait on for input, or -1.
  virtual int pollFd() const { return -1; }
  // Machine time (ms) at which something next changes on a simulated line, or -1.
  virtual int64_t nextEventMs(int64_t nowMs) const {
    (void)nowMs;
    return -1;
  }
  // A description for messages ("/dev/ttyUSB0", "sim:meter").
  virtual std::string describe() const = 0;
};

// Endpoints are made from the --comN= texts. The platform knows device paths
// and "pty"; other kinds ("sim:meter") are registered by the simulation.
using EndpointFactory =
    std::function<std::unique_ptr<SerialEndpoint>(const std::string& endpointText)>;
void registerEndpointKind(const std::string& prefix, EndpointFactory factory);
std::unique_ptr<SerialEndpoint> makeEndpoint(const std::string& endpointText, std::string* error);

// Binds a port (0..3) to an endpoint; the machine owns it from then on.
void bindPort(int port, std::unique_ptr<SerialEndpoint> endpoint);
SerialEndpoint* portEndpoint(int port);
void unbindAllPorts();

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
