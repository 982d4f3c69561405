// The escape sequences of the terminal the program runs in, from its
// terminfo entry (ANSI sequences where the entry has none).
#pragma once
#include <string>

namespace pc {

struct TermCaps {
  std::string enterScreen, leaveScreen;  // the alternate screen
  std::string hideCursor, showCursor, blockCursor;
  std::string clearAll, plain, bold, reverse, ringBell;
  std::string cup;                           // the terminfo pattern of cursor positioning
  std::string setForeground, setBackground;  // patterns taking a colour number
  int colours = 0;                           // how many the terminal has (0: none)

  // Cursor to a 0-based row and column.
  std::string moveTo(int row, int col) const;
  // Text or background in colour n (of the terminal's own numbering).
  std::string foreground(int n) const;
  std::string background(int n) const;
};

// Reads the entry of $TERM; false (and why) when there is none.
bool loadTermCaps(TermCaps* caps, std::string* error);

}  // namespace pc
