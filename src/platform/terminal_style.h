// How a cell in CGA colours is shown on a terminal: in the computer's colours
// where the terminal has colours, else with bold and reverse video.
#pragma once
#include <cstdint>

namespace pc {

struct CellStyle {
  unsigned long attrs = 0;  // ncurses attributes and colour pair
  bool blank = false;       // text and background alike: nothing readable to show
};

// After the terminal was started (ncurses' newterm): finds out what colours
// it has and forgets the colour pairs made before.
void startTerminalColours();

// Colours fg on bg are CGA palette indexes (0-15).
CellStyle styleFor(uint8_t fg, uint8_t bg);

}  // namespace pc
