#include "platform/front/status_line.h"

#include <vector>

#include "platform/front/key_front_end.h"
#include "platform/machine/endpoint.h"

namespace pc {

namespace {
constexpr int kGap = 2;  // blanks at least between the ports and the keys

// Briefly said, a port that is well ("ready", "open") shows no state: only
// what needs the user's eye does.
std::string portsText(int64_t nowMs, bool brief) {
  std::string ports;
  for (int i = 0; i < 4; ++i) {
    SerialEndpoint* ep = portEndpoint(i);
    if (!ep) continue;
    if (!ports.empty()) ports += "  ";
    ports += "COM" + std::to_string(i + 1) + " " + ep->describe();
    const std::string state = portStateText(i, nowMs, brief);
    if (!(brief && (state == "ready" || state == "open"))) ports += " " + state;
  }
  return ports;
}

// The machine's keys, as many whole entries as fit in width.
std::string keysText(bool brief, int width) {
  std::string keys;
  for (const MachineKey& k : machineKeys()) {
    std::string entry = std::string(k.key) + " " + (brief ? k.brief : k.label);
    size_t grown = keys.size() + (keys.empty() ? 0 : 1) + entry.size();
    if (static_cast<int>(grown) > width) break;
    keys += (keys.empty() ? "" : " ") + entry;
  }
  return keys;
}
}  // namespace

// "COM1 /dev/pts/3 open  COM2 /dev/ttyS1 waiting for the device    F6 trigger F7 marker ..."
// The ports come first (a pseudo-terminal's path is what another program
// needs), the keys at the right; when room runs short the keys and then the
// states are said briefly, and keys that still do not fit are left out.
std::string statusLineText(int width, int64_t nowMs) {
  const int w = width > 0 ? width : 0;
  for (int level = 0; level < 3; ++level) {
    std::string ports = portsText(nowMs, level == 2);
    int room = w - static_cast<int>(ports.size()) - (ports.empty() ? 0 : kGap);
    std::string keys = keysText(level > 0, room);
    bool allKeys = keys.size() == keysText(level > 0, 1 << 20).size();
    if (room < 0 || (!allKeys && level < 2)) continue;
    std::string line = ports;
    if (!keys.empty())
      line += std::string(static_cast<size_t>(room) - keys.size() + kGap, ' ') + keys;
    return line;
  }
  return portsText(nowMs, true).substr(0, static_cast<size_t>(w));
}

}  // namespace pc
