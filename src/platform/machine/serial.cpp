#include "platform/machine/serial.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {
constexpr size_t kRxCapacity = 65536;  // far more than the kit's buffers: nothing is lost
constexpr size_t kDefaultTx = 2048;

struct Port {
  std::unique_ptr<SerialEndpoint> endpoint;
  bool open = false;
  std::deque<uint8_t> rx;
  std::deque<uint8_t> tx;  // taken by the kit, not yet by the line
  size_t txCapacity = kDefaultTx;
  int timeoutTicks = 0;
  LineSettings line;
  uint64_t arrived = 0;      // bytes taken from the endpoint since power-on
  uint64_t lastArrived = 0;  // ... at the last BytesInReceiveBuffer
  int64_t quietSinceMs = 0;  // the port opened, or the last byte came
  int dsrSeen = -1;          // the level last reported, for the trace
};

Port g_ports[4];
PortTap* g_tap = nullptr;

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
int indexOf(const Port& p) {
  return static_cast<int>(&p - g_ports);
}

void tapEvent(Port& p, const std::string& what) {
  if (g_tap) g_tap->event(indexOf(p), what, backend().nowMs());
}

// Hands queued bytes to the line, as many as it takes now.
void pushOut(Port& p) {
  if (!p.open || !p.endpoint) {
    p.tx.clear();
    return;
  }
  uint8_t buf[4096];
  while (!p.tx.empty()) {
    size_t k = std::min(sizeof buf, p.tx.size());
    std::copy(p.tx.begin(), p.tx.begin() + static_cast<long>(k), buf);
    int64_t now = backend().nowMs();
    size_t n = std::min(k, p.endpoint->write(buf, k, now));
    if (n && g_tap) g_tap->sent(indexOf(p), buf, n, now);
    p.tx.erase(p.tx.begin(), p.tx.begin() + static_cast<long>(n));
    if (n < k) break;
  }
}

void pumpOne(Port& p) {
  if (!p.open || !p.endpoint) return;
  pushOut(p);
  uint8_t buf[4096];
  int64_t now = backend().nowMs();
  while (p.rx.size() < kRxCapacity) {
    size_t want = std::min(sizeof buf, kRxCapacity - p.rx.size());
    size_t n = p.endpoint->read(buf, want, now);
    if (n == 0) break;
    if (g_tap) g_tap->received(indexOf(p), buf, n, now);
    p.rx.insert(p.rx.end(), buf, buf + n);
    p.arrived += n;
    p.quietSinceMs = now;
  }
}

bool isTerminator(uint8_t c) {
  return c == '\r' || c == '\n' || c == 0;
}

// False for a code outside the kit's tables: never a quiet 9600 baud.
bool lineFromCodes(int baud, int parity, int length, int stop, int protocol, LineSettings* l) {
  if (baud < 0 || baud >= 12 || parity < 0 || parity > 4 || length < 0 || length > 3) return false;
  l->baud = kBaudRates[baud];
  l->parity = parity;
  l->dataBits = 5 + length;
  l->stopBits = stop ? 2 : 1;
  l->protocol = protocol;
  return true;
}

// Waits until everything the program sent has left the line, so that no
// byte goes out at settings meant for the bytes after it. A line that takes
// nothing (a pseudo-terminal nobody reads) is given up on after the time the
// bytes need and a second more.
void drainLine(Port& p) {
  if (!p.endpoint) return;
  int64_t now = backend().nowMs();
  const size_t queued = p.tx.size() + p.endpoint->pendingOutput(now);
  const int64_t limit = now + 1000 + static_cast<int64_t>(queued) * byteTimeUs(p.line.baud) / 1000;
  for (;;) {
    pushOut(p);
    now = backend().nowMs();
    if (p.tx.empty()) break;
    if (now >= limit) {
      p.tx.clear();
      break;
    }
    rest(limit);
  }
  p.endpoint->drainOutput();
  for (;;) {
    now = backend().nowMs();
    int64_t next = p.endpoint->nextEventMs(now);
    if (p.endpoint->pendingOutput(now) == 0 || next < 0 || now >= limit) break;
    rest(std::min(next, limit));
  }
}

// The kit's part of a change of line settings: drained first, then asked of
// the endpoint, which may refuse.
bool changeLine(Port& p, const LineSettings& line) {
  drainLine(p);
  if (p.endpoint && !p.endpoint->setLine(line)) {
    tapEvent(p, "refused " + describeLine(line));
    return false;
  }
  p.line = line;
  tapEvent(p, "line " + describeLine(line));
  return true;
}
}  // namespace

std::string describeLine(const LineSettings& line) {
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d%c%d", line.baud, line.dataBits,
                line.parity >= 0 && line.parity <= 4 ? kParity[line.parity] : '?', line.stopBits);
  return buf;
}

// Endpoint registry ---------------------------------------------------------

namespace {
std::vector<EndpointKindHelp>& kindHelp() {
  static std::vector<EndpointKindHelp> h;
  return h;
}
}  // namespace

void registerEndpointKind(const std::string& prefix, EndpointFactory factory,
                          EndpointKindHelp help) {
  const bool again = kinds().count(prefix) > 0;
  kinds()[prefix] = std::move(factory);
  if (!again && !help.syntax.empty()) kindHelp().push_back(std::move(help));
}

const std::vector<EndpointKindHelp>& endpointKindHelp() {
  return kindHelp();
}

std::unique_ptr<SerialEndpoint> makeRegisteredEndpoint(const std::string& endpointText,
                                                       bool* known) {
  for (auto& [prefix, factory] : kinds())
    if (endpointText.compare(0, prefix.size(), prefix) == 0) {
      *known = true;
      return factory(endpointText);
    }
  *known = false;
  return nullptr;
}

void bindPort(int port, std::unique_ptr<SerialEndpoint> endpoint) {
  // A bound port has bytes to move at every wake of the machine.
  setPortPump(pumpPorts);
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

void setPortTap(PortTap* tap) {
  g_tap = tap;
}

// Every state text is here, the short forms beside them.
PortState portState(int port, int64_t nowMs) {
  Port* p = portAt(port);
  if (!p || !p->endpoint) return {};
  const EndpointHealth h = p->endpoint->health();
  const bool service = !h.service.empty();
  switch (h.kind) {
    case EndpointHealth::Waiting:
      return {service ? "waiting for " + h.service : "waiting for the device", "waiting", false};
    case EndpointHealth::Denied:
      return {"permission denied", "denied", false};
    case EndpointHealth::Held:
      return {h.holder.empty() ? "held by another program" : "held by " + h.holder, "held", false};
    case EndpointHealth::Refused:
      return {h.why, "refused", false};
    default:
      break;
  }
  if (!p->open) return {"ready", "ready", true};
  if (nowMs - p->quietSinceMs >= kNoDataAfterMs) return {"no data", "no data", false};
  return service ? PortState{"connected", "connected", true} : PortState{"open", "open", true};
}

std::string portStateText(int port, int64_t nowMs, bool brief) {
  PortState s = portState(port, nowMs);
  return brief ? s.brief : s.text;
}

bool portCanSend(int port) {
  Port* p = portAt(port);
  return !p || !p->endpoint || p->endpoint->sends();
}

int64_t portStateChangeMs(int64_t nowMs) {
  int64_t best = -1;
  for (auto& p : g_ports) {
    if (!p.open || !p.endpoint) continue;
    int64_t t = p.quietSinceMs + kNoDataAfterMs;
    if (t > nowMs && (best < 0 || t < best)) best = t;
  }
  return best;
}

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
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

namespace {
// The port each wait of the last portWaits() came from, and its descriptor.
Port* g_waiting[4] = {};
int g_waitingFd[4] = {-1, -1, -1, -1};
}  // namespace

uint64_t newDescriptorSerial() {
  static uint64_t given = 0;
  return ++given;
}

int portWaits(PortWait* waits, int max) {
  int n = 0;
  for (auto& p : g_ports) {
    if (!p.open || !p.endpoint || n >= max || n >= 4) continue;
    int fd = p.endpoint->pollFd();
    // A full buffer takes nothing until the program reads: its descriptor
    // would poll ready for ever. Room on the line matters only while bytes wait.
    short events =
        static_cast<short>((p.rx.size() < kRxCapacity ? POLLIN : 0) | (p.tx.empty() ? 0 : POLLOUT));
    if (fd >= 0 && events) {
      g_waiting[n] = &p;
      g_waitingFd[n] = fd;
      waits[n++] = {fd, events, p.endpoint->pollFdSerial()};
    }
  }
  return n;
}

void portsReady(const short* revents, int n) {
  for (int i = 0; i < n && i < 4; ++i) {
    if (!revents[i]) continue;
    Port& p = *g_waiting[i];
    if (p.open && p.endpoint && p.endpoint->pollFd() == g_waitingFd[i])
      p.endpoint->polled(revents[i]);
  }
}

// The kit -------------------------------------------------------------------

int InitializePort(int port, int, int, int, int, int, int, int txSize, int) {
  Port* p = portAt(port);
  if (!p) return -1;
  if (p->open && p->endpoint) p->endpoint->close();
  p->rx.clear();
  p->tx.clear();
  p->txCapacity = txSize > 0 ? static_cast<size_t>(txSize) : kDefaultTx;
  p->timeoutTicks = 0;
  p->line = LineSettings{};
  p->open = true;
  p->quietSinceMs = backend().nowMs();
  p->dsrSeen = -1;
  if (p->endpoint) p->endpoint->open(p->line);
  tapEvent(*p, "open " + describeLine(p->line));
  return 0;
}

int SetPortCharacteristics(int port, int baud, int parity, int length, int stop, int protocol) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  LineSettings line;
  if (!lineFromCodes(baud, parity, length, stop, protocol, &line)) return -1;
  return changeLine(*p, line) ? 0 : -1;
}

int SetBaud(int port, int baud) {
  Port* p = portAt(port);
  if (!p || !p->open || baud < 0 || baud >= 12) return -1;
  LineSettings line = p->line;
  line.baud = kBaudRates[baud];
  return changeLine(*p, line) ? 0 : -1;
}

int UnInitializePort(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  if (p->endpoint) p->endpoint->close();
  p->open = false;
  p->rx.clear();
  p->tx.clear();
  tapEvent(*p, "close");
  return 0;
}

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
    rest(deadline);  // a byte that arrives ends the rest at once
  }
}

int GetString(int port, int n, char* buf) {
  if (n <= 0) return 0;
  buf[0] = 0;
  Port* p = portAt(port);
  if (!p || !p->open) {
    idlePoll();
    return 0;
  }
  int64_t deadline = backend().nowMs() + ticksToMs(p->timeoutTicks);
  if (backend().nowMs() >= deadline) {
    idlePoll();
    return 0;
  }
  int count = 0;
  bool leading = true;
  while (count < n - 1) {
    pumpOne(*p);
    if (p->rx.empty()) {
      if (backend().nowMs() >= deadline) break;
      rest(deadline);
      continue;
    }
    uint8_t c = p->rx.front();
    p->rx.pop_front();
    if (isTerminator(c)) {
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
  bool on = p->endpoint->dsr(backend().nowMs());
  if (on != (p->dsrSeen == 1)) {
    p->dsrSeen = on ? 1 : 0;
    tapEvent(*p, on ? "dsr on" : "dsr off");
  }
  idlePoll();
  return on ? 1 : 0;
}

int PutByte(int port, int byte) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  if (!p->endpoint) return 0;  // nothing connected: the byte goes out on a dead line
  pushOut(*p);
  if (p->tx.size() >= p->txCapacity) {
    idlePoll();  // callers repeat until the byte is taken: let the line drain meanwhile
    return -1;
  }
  p->tx.push_back(static_cast<uint8_t>(byte));
  pushOut(*p);
  // A byte taken is progress: a loop sending a file a byte at a time, with
  // a look at the keyboard for each, is busy, not idle.
  notIdle();
  return 0;
}

int PutString(int port, const char* s) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  if (!p->endpoint) return 0;
  pushOut(*p);
  bool all = true;
  for (; *s; ++s) {
    if (p->tx.size() >= p->txCapacity) {
      all = false;  // what does not fit is lost, as on the original kit's full buffer
      break;
    }
    p->tx.push_back(static_cast<uint8_t>(*s));
  }
  pushOut(*p);
  return all ? 0 : -1;
}

int BytesInTransmitBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open || !p->endpoint) return 0;
  pushOut(*p);
  size_t onLine = p->endpoint->pendingOutput(backend().nowMs());
  size_t n = p->tx.size() + (onLine > kUartFifo ? onLine - kUartFifo : 0);
  if (n) idlePoll();  // callers wait for it to fall
  return static_cast<int>(n);
}

int FlushTransmitBuffer(int port) {
  Port* p = portAt(port);
  if (!p || !p->open) return -1;
  p->tx.clear();
  if (p->endpoint) p->endpoint->discardOutput();
  return 0;
}

}  // namespace pc
