/*
 * Turns an endpoint text into a host, port and device, builds the command that asks gpsd for NMEA,
 * and filters what gpsd sends back. The parser reads from left to right, cutting each part off the
 * front of a view, and stops at the first part that doesn't fit. On the receiving side, feed()
 * gathers bytes into lines across calls and lets isWholeNmeaSentence() decide which of them reach
 * the output. Only that line splitter keeps state between calls; the other functions work from
 * their arguments alone.
 */
#include "platform/host/gpsd_stream.h"

#include <cctype>
#include <cstdio>

namespace pc {

namespace {

// Stricter than std::stoi, which would take "+80" or " 80".
bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Letters, digits, dots, dashes and underscores: a host name or an IPv4
// address (an IPv6 address comes in brackets, with colons and hex digits).
bool isHostName(std::string_view s, bool bracketed) {
  // An empty text passes: the plain host branch relies on that for the default host, while the
  // bracketed one refuses "[]" itself.
  for (char c : s) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                    c == '_' || (bracketed && (c == ':' || c == '%'));
    if (!ok) return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// NMEA's start and escape characters, never inside a field.
bool reserved(char c) {
  return c == '$' || c == '!' || c == '\\' || c == '~' || c == '^';
}

}  // namespace

bool parseGpsdEndpoint(const std::string& text, GpsdAddress* address, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = text + ": " + why;
    return false;
  };
  *address = GpsdAddress{};
  if (text.rfind("gpsd", 0) != 0 || (text.size() > 4 && text[4] != ':'))
    return fail("not a gpsd endpoint (gpsd[:HOST[:PORT][:DEVICE]])");
  // "gpsd" and "gpsd:" both leave rest empty, so every default stays.
  std::string_view rest = text.size() > 5 ? std::string_view(text).substr(5) : std::string_view();
  auto takeDevice = [&](std::string_view device) {
    for (char c : device)
      if (static_cast<unsigned char>(c) < 32 || c == 127)
        return fail("the device's path holds a control character");
    address->device = std::string(device);
    return true;
  };
  if (!rest.empty() && rest[0] == '/') return takeDevice(rest);  // gpsd:/dev/ttyUSB1

  // HOST, up to the next ':' (or in brackets).
  std::string_view host;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) return fail("a '[' without its ']' around the host");
    host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return fail("':' must follow the host's ']'");
    if (host.empty() || !isHostName(host, true)) return fail("no such host address");
  } else {
    const size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    // The ':' stays at the front of rest, as after a bracketed host, so the code below serves both
    // forms.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    if (!isHostName(host, false)) return fail("'" + std::string(host) + "' is not a host name");
  }
  if (!host.empty()) address->host = std::string(host);
  if (rest.empty()) return true;
  rest.remove_prefix(1);  // the ':'

  // PORT (digits), then DEVICE; or DEVICE at once.
  if (!rest.empty() && rest[0] == '/') return takeDevice(rest);
  const size_t colon = rest.find(':');
  const std::string_view port = rest.substr(0, colon);
  if (!port.empty()) {
    // The length is checked before std::stoi runs, so the number always fits an int and nothing is
    // thrown; "99999" gets as far as the range check.
    if (!isDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535)
      return fail("the port must be a number from 1 to 65535, not '" + std::string(port) + "'");
    address->port = std::stoi(std::string(port));
  }
  if (colon == std::string_view::npos) return true;
  // Everything after this colon is the device, further colons included.
  rest = rest.substr(colon + 1);
  if (rest.empty() || rest[0] != '/') return fail("the device must be a path such as /dev/ttyUSB1");
  return takeDevice(rest);
}

std::string describeGpsd(const GpsdAddress& address) {
  // An IPv6 host is stored without its brackets; they are put back so that the port's colon stands
  // apart.
  const bool v6 = address.host.find(':') != std::string::npos;
  std::string s = "gpsd at " + (v6 ? "[" + address.host + "]" : address.host) + ":" +
                  std::to_string(address.port);
  if (!address.device.empty()) s += " (" + address.device + ")";
  return s;
}

std::string gpsdWatchCommand(bool enable, const std::string& device) {
  if (!enable) return "?WATCH={\"enable\":false}\n";
  std::string command = "?WATCH={\"enable\":true,\"nmea\":true";
  if (!device.empty()) {
    // A JSON string: whatever the path holds cannot end it early.
    command += ",\"device\":\"";
    for (char c : device) {
      if (c == '"' || c == '\\') {
        command += '\\';
        command += c;
      } else if (static_cast<unsigned char>(c) < 32) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(c));
        command += esc;
      } else {
        command += c;
      }
    }
    command += '"';
  }
  return command + "}\n";
}

bool isWholeNmeaSentence(std::string_view line) {
  if (line.size() < 2 || line.size() > kGpsdSentenceMax || line[0] != '$') return false;
  size_t i = 1;
  while (i < line.size() && (std::isupper(static_cast<unsigned char>(line[i])) ||
                             std::isdigit(static_cast<unsigned char>(line[i]))))
    ++i;
  // i - 1 is the address length without the '$': 5 for "$GPGGA".
  if (i - 1 < 2 || i - 1 > 10) return false;  // the address: talker and type
  if (i < line.size() && line[i] != ',' && line[i] != '*') return false;
  unsigned sum = 0;
  for (size_t k = 1; k < line.size(); ++k) {
    const char c = line[k];
    // sum is the XOR of the characters between '$' and '*'. For "$GPGGA*56" it is 0x56, and '*' at
    // index 6 plus 3 gives the size 9, so both digits exist before they are read.
    if (c == '*') {
      // The checksum closes the sentence: two hex digits, nothing after.
      if (k + 3 != line.size()) return false;
      const int hi = hexValue(line[k + 1]), lo = hexValue(line[k + 2]);
      return hi >= 0 && lo >= 0 && static_cast<unsigned>(hi * 16 + lo) == sum;
    }
    // A second '$' is refused here too, as when two sentences run together.
    if (c < 32 || c > 126 || reserved(c)) return false;
    sum ^= static_cast<unsigned char>(c);
  }
  return true;
}

void GpsdSentences::feed(const uint8_t* bytes, size_t n, std::string* out) {
  for (size_t k = 0; k < n; ++k) {
    const char c = static_cast<char>(bytes[k]);
    if (c != '\n') {
      if (overlong_) continue;
      line_ += c;
      // A CR LF ending and a sentence as long as the reader keeps: longer is no sentence.
      if (line_.size() > kGpsdSentenceMax + 1) {
        // The buffer stays bounded, and the flag drops the rest up to the next line feed, so that
        // a tail is not taken for a line of its own.
        line_.clear();
        overlong_ = true;
      }
      continue;
    }
    if (!overlong_) {
      std::string_view line(line_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (isWholeNmeaSentence(line)) {
        out->append(line);
        out->append("\r\n");
      }
    }
    // Cleared only now, since the view above points into line_.
    line_.clear();
    overlong_ = false;
  }
}

// Without this, half a line from the old connection would be joined to the first line of the new
// one, or a set overlong_ would swallow that line.
void GpsdSentences::reset() {
  line_.clear();
  overlong_ = false;
}

}  // namespace pc
