// Host serial endpoints (terminal devices, pseudo-terminals); made through
// makeEndpoint() from the --comN= texts. What they set on a terminal is
// offered here for the tests: a pseudo-terminal does not keep every flag.
#pragma once
#include <termios.h>

#include "platform/machine/endpoint.h"

namespace pc {
// The endpoint a --comN= text names: a registered kind (the simulated
// devices), "pty" or "pty:LINK", or a device path. Null with *error said
// when it cannot be made.
std::unique_ptr<SerialEndpoint> makeEndpoint(const std::string& endpointText, std::string* error);

// What the program is told of DSR at each look. It polls every few
// milliseconds, and a wheel pulse can be shorter: where the driver counts DSR
// transitions, a count that moved while the level looks unchanged means a
// pulse came and went between two looks, and the other level is reported
// once so that the program sees the change.
class DsrLatch {
 public:
  bool look(bool level, bool countMoved) {
    reported_ = countMoved && level == reported_ ? !level : level;
    return reported_;
  }
  void reset(bool level) { reported_ = level; }

 private:
  bool reported_ = false;
};

// Raw mode with the line settings (speed, data bits, parity, stop bits, no
// flow control). False for a speed termios has no code for.
bool termiosForLine(termios& t, const LineSettings& line);
}  // namespace pc
