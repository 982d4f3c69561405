/*
 * Joins up to four serial ports to their endpoints and carries out the kit's calls on them. Input
 * goes from an endpoint's read() through pumpOne() into the port's rx queue, where GetByte() and
 * GetString() take it; output goes straight to the endpoint's write() and is not queued here. The
 * order is bindPort(), then InitializePort(), then the settings and data calls, since
 * InitializePort() puts the line and timeout back to their defaults. The ports and the two
 * registries are plain shared state without locks.
 */
#include "platform/serial.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/clock.h"
#include "platform/endpoint.h"
#include "platform/machine.h"

namespace pc {

namespace {
constexpr size_t kRxCapacity = 65536;  // far more than the kit's buffers: nothing is lost

struct Port {
  std::unique_ptr<SerialEndpoint> endpoint;
  // Can be true with no endpoint bound, so code that reaches for the endpoint checks both.
  bool open = false;
  std::deque<uint8_t> rx;
  // Kept at 0 or above by SetTimeout(); 0 means the read calls do not wait.
  int timeoutTicks = 0;
  LineSettings line;
  uint64_t arrived = 0;      // bytes taken from the endpoint since power-on
  uint64_t lastArrived = 0;  // ... at the last BytesInReceiveBuffer
};

Port g_ports[4];
// Built on first use, so kinds can be registered from the initialisers of other static objects.
std::map<std::string, EndpointFactory>& kinds() {
  static std::map<std::string, EndpointFactory> k;
  return k;
}
std::vector<Control>& controls() {
  static std::vector<Control> c;
  return c;
}

Port* portAt(int port) {
  return port >= 0 && port < 4 ? &g_ports[port] : nullptr;
}

// Reads until the endpoint has no more or rx is full. The time is taken once, so all reads of one
// pass see the same moment.
void pumpOne(Port& p) {
  if (!p.open || !p.endpoint) return;
  uint8_t buf[512];
  int64_t now = backend().nowMs();
  while (p.rx.size() < kRxCapacity) {
    // Asks for no more than fits: with 65400 bytes held, want is 136, and later bytes stay with
    // the endpoint.
    size_t want = std::min(sizeof buf, kRxCapacity - p.rx.size());
    size_t n = p.endpoint->read(buf, want, now);
    if (n == 0) break;
    p.rx.insert(p.rx.end(), buf, buf + n);
    p.arrived += n;
  }
}

// Rests until the deadline, the next quantum or input, whichever is first:
// unlike waitUntil(), a byte that arrives ends the rest at once.
void restForInput(int64_t deadlineMs) {
  // Tested before and after the rest, so that a halt unwinds through GetByte() or GetString()
  // without waiting out the port's timeout.
  if (haltRequested()) throw MachineHalt{};
  backend().idle(std::min(deadlineMs, backend().nowMs() + kIdleQuantumMs));
  pumpPorts();
  if (haltRequested()) throw MachineHalt{};
}

bool isTerminator(uint8_t c) {
  return c == '\r' || c == '\n' || c == 0;
}

// Length codes count up from 5 data bits and only their low two bits matter: code 2 gives 7, code
// 3 gives 8. A baud code outside the table falls back to 9600.
LineSettings lineFromCodes(int baud, int parity, int length, int stop, int protocol) {
  LineSettings l;
  l.baud = baud >= 0 && baud < 12 ? kBaudRates[baud] : 9600;
  l.parity = parity;
  l.dataBits = 5 + (length & 3);
  l.stopBits = stop ? 2 : 1;
  l.protocol = protocol;
  return l;
}
}  // namespace

// Endpoint registry ---------------------------------------------------------

void registerEndpointKind(const std::string& prefix, EndpointFactory factory) {
  kinds()[prefix] = std::move(factory);
}

std::unique_ptr<SerialEndpoint> makeDeviceEndpoint(const std::string& path, std::string* error);
std::unique_ptr<SerialEndpoint> makePtyEndpoint(const std::string& endpointText,
                                                std::string* error);

std::unique_ptr<SerialEndpoint> makeEndpoint(const std::string& endpointText, std::string* error) {
  // The map runs in ascending order and the first match wins, so a short prefix hides a longer one
  // that begins with it: "ab" is tried before "abc". Registered kinds also come before pty and
  // device paths.
  for (auto& [prefix, factory] : kinds())
    if (endpointText.compare(0, prefix.size(), prefix) == 0) {
      auto ep = factory(endpointText);
      if (!ep && error) *error = "cannot make " + endpointText;
      return ep;
    }
  if (endpointText == "pty" || endpointText.rfind("pty:", 0) == 0)
    return makePtyEndpoint(endpointText, error);
  if (!endpointText.empty() && endpointText[0] == '/')
    return makeDeviceEndpoint(endpointText, error);
  if (error)
    *error = "unknown port endpoint '" + endpointText + "' (a device path, pty, or sim:...)";
  return nullptr;
}

// Takes ownership. The old endpoint is closed if the port was open, then destroyed with all port
// state, so the program must call InitializePort() again. A null endpoint leaves the port unbound.
void bindPort(int port, std::unique_ptr<SerialEndpoint> endpoint) {
  if (Port* p = portAt(port)) {
    if (p->endpoint && p->open) p->endpoint->close();
    *p = Port{};
    p->endpoint = std::move(endpoint);
  }
}

SerialEndpoint* portEndpoint(int port) {
  Port* p = portAt(port);
  return p ? p->endpoint.get() : nullptr;
}

void unbindAllPorts() {
  for (int i = 0; i < 4; ++i) bindPort(i, nullptr);
}

// Keeps names unique by replacing in place, which lets runControl() stop at the first match.
void registerControl(Control control) {
  for (auto& c : controls())
    if (c.name == control.name) {
      c = std::move(control);
      return;
    }
  controls().push_back(std::move(control));
}

bool runControl(const std::string& name) {
  for (auto& c : controls())
    if (c.name == name) {
      c.action();
      return true;
    }
  return false;
}

void clearControls() {
  controls().clear();
}

// Machine side ----------------------------------------------------------------

void pumpPorts() {
  for (auto& p : g_ports) pumpOne(p);
}

int64_t nextDeviceEventMs() {
  int64_t best = -1;
  int64_t now = backend().nowMs();
  for (auto& p : g_ports) {
    if (!p.open || !p.endpoint) continue;
    int64_t t = p.endpoint->nextEventMs(now);
    // -1 stands for no event, so best < 0 has to be tested apart: times of -1, 120 and 80 give 80.
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

// Returns how many descriptors were stored. Ports without one are skipped, so a position in fds
// does not tell the port.
int portPollFds(int* fds, int max) {
  int n = 0;
  for (auto& p : g_ports) {
    // A full buffer takes nothing until the program reads: its descriptor
    // would poll ready for ever.
    if (!p.open || !p.endpoint || n >= max || p.rx.size() >= kRxCapacity) continue;
    int fd = p.endpoint->pollFd();
    if (fd >= 0) fds[n++] = fd;
  }
  return n;
}

// The kit -------------------------------------------------------------------

int InitializePort(int port, int, int, int, int, int, int, int, int) {
  Port* p = portAt(port);
  if (!p) return -1;
  if (p->open && p->endpoint) p->endpoint->close();
  p->rx.clear();
  p->timeoutTicks = 0;
  // The line parameters of this call are ignored; SetPortCharacteristics() sets them once the port
  // is open.
  p->line = LineSettings{};
  p->open = true;
  if (p->endpoint) p->endpoint->open(p->line);
  return 0;
}

int SetPortCharacteristics(int port, int baud, int parity, int length, int stop, int protocol) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  p->line = lineFromCodes(baud, parity, length, stop, protocol);
  if (p->endpoint) p->endpoint->configure(p->line);
  return 0;
}

int SetBaud(int port, int baud) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  // An unknown code keeps the present speed, where lineFromCodes() would choose 9600.
  p->line.baud = baud >= 0 && baud < 12 ? kBaudRates[baud] : p->line.baud;
  if (p->endpoint) p->endpoint->configure(p->line);
  return 0;
}

int UnInitializePort(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  // The endpoint stays bound, so InitializePort() can open it again; unread bytes are dropped.
  if (p->endpoint) p->endpoint->close();
  p->open = false;
  p->rx.clear();
  return 0;
}

// Works on a closed port too, but InitializePort() clears the value, so set it after opening.
int SetTimeout(int port, int ticks) {
  Port* p = portAt(port);
  if (!p) return -1;
  p->timeoutTicks = ticks < 0 ? 0 : ticks;
  return 0;
}

int CdrvSetTimerResolution(int, int) {
  return 0;
}

int BytesInReceiveBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) {
    idlePoll();
    return 0;
  }
  // Bytes that were already counted are nothing new, so that a loop waiting
  // for more of them rests like one waiting for the first.
  pumpOne(*p);
  // Compares arrivals, not the queue length: if 10 bytes were counted and 3 then read, the 7 left
  // are not news and the call idles.
  if (p->arrived == p->lastArrived) {
    idlePoll();
    pumpOne(*p);
  } else {
    notIdle();
  }
  p->lastArrived = p->arrived;
  return static_cast<int>(p->rx.size());
}

int FlushReceiveBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  // Fetches what the endpoint has ready first, or those bytes would turn up right after the flush.
  pumpOne(*p);
  p->rx.clear();
  return 0;
}

int GetByte(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) {
    idlePoll();
    return -1;
  }
  // With a timeout of 0 the deadline has already come, so the loop makes one pass and returns a
  // waiting byte (0 to 255) or -1.
  int64_t deadline = backend().nowMs() + ticksToMs(p->timeoutTicks);
  for (;;) {
    pumpOne(*p);
    if (!p->rx.empty()) {
      int c = p->rx.front();
      p->rx.pop_front();
      notIdle();
      return c;
    }
    if (backend().nowMs() >= deadline) {
      if (p->timeoutTicks == 0) idlePoll();
      return -1;
    }
    restForInput(deadline);
  }
}

// n includes the closing zero, so at most n - 1 characters are stored; text beyond that stays in
// rx for the next call.
int GetString(int port, int n, char* buf) {
  if (n <= 0) return 0;
  buf[0] = 0;
  Port* p = portAt(port);
  if (!p || !p->open) {
    idlePoll();
    return 0;
  }
  int64_t deadline = backend().nowMs() + ticksToMs(p->timeoutTicks);
  // With a timeout of 0 this returns before looking at rx, so waiting bytes stay queued; GetByte()
  // would still deliver one.
  if (backend().nowMs() >= deadline) {
    idlePoll();
    return 0;
  }
  int count = 0;
  bool leading = true;
  while (count < n - 1) {
    pumpOne(*p);
    if (p->rx.empty()) {
      // The deadline covers the whole string. Text received by then is returned as it is, and its
      // bytes are gone from rx.
      if (backend().nowMs() >= deadline) break;
      restForInput(deadline);
      continue;
    }
    uint8_t c = p->rx.front();
    p->rx.pop_front();
    if (isTerminator(c)) {
      // Skips line ends left by the previous call: "AB\r\nCD\r" gives "AB" at the \r, and the next
      // call passes over the \n and gives "CD".
      if (leading) continue;
      break;
    }
    leading = false;
    buf[count++] = static_cast<char>(c);
  }
  buf[count] = 0;
  if (count) notIdle();
  return count;
}

int IsDsr(int port) {
  Port* p = portAt(port);
  if (!p || !p->open || !p->endpoint) {
    idlePoll();
    return 0;
  }
  // Sampled before idlePoll(), so the answer belongs to the moment of the call.
  bool on = p->endpoint->dsr(backend().nowMs());
  idlePoll();
  return on ? 1 : 0;
}

int PutByte(int port, int byte) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  if (!p->endpoint) return 0;  // nothing connected: the byte goes out on a dead line
  uint8_t b = static_cast<uint8_t>(byte);
  if (p->endpoint->write(&b, 1, backend().nowMs()) == 1) return 0;
  idlePoll();  // callers repeat until the byte is taken: let the line drain meanwhile
  return -1;
}

int PutString(int port, const char* s) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  size_t len = 0;
  while (s[len]) ++len;
  if (p->endpoint) p->endpoint->write(reinterpret_cast<const uint8_t*>(s), len, backend().nowMs());
  return 0;
}

int BytesInTransmitBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open || !p->endpoint) return 0;
  // An empty write hands over no bytes but lets a host endpoint push out its queue, so the count
  // below is current.
  p->endpoint->write(nullptr, 0, backend().nowMs());
  size_t n = p->endpoint->pendingOutput();
  if (n) idlePoll();  // callers wait for it to fall
  return static_cast<int>(n);
}

int FlushTransmitBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  if (p->endpoint) p->endpoint->discardOutput();
  return 0;
}

}  // namespace pc
