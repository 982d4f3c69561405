// Host serial endpoints (terminal devices, pseudo-terminals); made through
// makeEndpoint() from the --comN= texts. What they set on a terminal is
// offered here for the tests: a pseudo-terminal does not keep every flag.
#pragma once
#include <termios.h>

#include "platform/endpoint.h"

namespace pc {
// Raw mode with the line settings (speed, data bits, parity, stop bits, no flow control).
void termiosForLine(termios& t, const LineSettings& line);
}  // namespace pc
