#include "platform/front/status_line.h"

#include <vector>

#include "platform/front/key_front_end.h"
#include "platform/machine/endpoint.h"

namespace pc {

namespace {
constexpr int kGap = 2;  // blanks at least between the ports and the keys

// Briefly said, a port that is well ("ready", "open") shows no state: only
// what needs the user's eye does. Shortest, a device is named without
// "/dev/" too.
std::string portsText(int64_t nowMs, bool brief, bool shortNames = false) {
  std::string ports;
  for (int i = 0; i < 4; ++i) {
    SerialEndpoint* ep = portEndpoint(i);
    if (!ep) continue;
    if (!ports.empty()) ports += "  ";
    std::string label = ep->label();
    if (shortNames && label.rfind("/dev/", 0) == 0) label.erase(0, 5);
    ports += "COM" + std::to_string(i + 1) + " " + label;
    const PortState state = portState(i, nowMs);
    if (!(brief && state.well)) ports += " " + (brief ? state.brief : state.text);
  }
  return ports;
}

// The machine's keys, as many whole entries as fit in width; first, that
// Esc or Alt with a digit stands for a function key the terminal keeps.
std::string keysText(bool brief, int width) {
  std::vector<std::string> entries = {brief ? "Esc+n Fn" : "Esc+1..0 F1..F10"};
  for (const MachineKey& k : machineKeys())
    entries.push_back(std::string(k.key) + " " + (brief ? k.brief : k.label));
  std::string keys;
  for (const std::string& entry : entries) {
    size_t grown = keys.size() + (keys.empty() ? 0 : 1) + entry.size();
    if (static_cast<int>(grown) > width) break;
    keys += (keys.empty() ? "" : " ") + entry;
  }
  return keys;
}

// The text cut to width at the end of a word, never inside one ("waiti"),
// unless its first word alone is wider.
std::string cutAtWord(const std::string& text, int width) {
  const auto w = static_cast<size_t>(width > 0 ? width : 0);
  if (text.size() <= w) return text;
  size_t end = text[w] == ' ' ? w : text.rfind(' ', w);
  if (end == std::string::npos) return text.substr(0, w);
  while (end > 0 && text[end - 1] == ' ') --end;
  return end > 0 ? text.substr(0, end) : text.substr(0, w);
}
}  // namespace

// "COM1 /dev/pts/3 open  COM2 /dev/ttyS1 waiting for the device    F6 trigger F7 marker ..."
// The ports come first (a pseudo-terminal's path is what another program
// needs), the keys at the right; when room runs short the keys and then the
// states are said briefly, and keys that still do not fit are left out. A
// notice (what F12 wrote) takes the keys' place.
std::string statusLineText(int width, int64_t nowMs, const std::string& notice) {
  const int w = width > 0 ? width : 0;
  if (!notice.empty()) {
    for (bool brief : {false, true}) {
      std::string ports = portsText(nowMs, brief);
      const int room = w - static_cast<int>(ports.size()) - (ports.empty() ? 0 : kGap);
      if (static_cast<int>(notice.size()) <= room)
        return ports + std::string(static_cast<size_t>(w) - ports.size() - notice.size(), ' ') +
               notice;
    }
    return cutAtWord(notice, w);
  }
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
  return cutAtWord(portsText(nowMs, true, true), w);
}

std::string statusTitleText(const std::string& program, int64_t nowMs) {
  const std::string ports = portsText(nowMs, false);
  return program + (ports.empty() ? "" : ": " + ports);
}

}  // namespace pc
