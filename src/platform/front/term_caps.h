// The escape sequences of the terminal the program runs in, from its
// terminfo entry (ANSI sequences where the entry has none).
#pragma once
#include <string>
#include <unordered_map>

namespace pc {

struct TermCaps {
  std::string enterScreen, leaveScreen;  // the alternate screen
  std::string hideCursor, showCursor, blockCursor;
  std::string clearAll, plain, bold, reverse, ringBell;
  std::string cup;                           // the terminfo pattern of cursor positioning
  std::string cuf;                           // the pattern of a move n columns right (or none)
  std::string defaultColours;                // both colours back to the terminal's own (or none)
  std::string setForeground, setBackground;  // patterns taking a colour number
  int colours = 0;                           // how many the terminal has (0: none)

  // Cursor to a 0-based row and column.
  std::string moveTo(int row, int col) const;
  // Cursor n columns to the right (empty where the terminal has no such move).
  std::string moveRight(int n) const;
  // Text or background in colour n (of the terminal's own numbering).
  std::string foreground(int n) const;
  std::string background(int n) const;

 private:
  // Worked-out sequences: terminfo patterns are interpreted once each.
  mutable std::unordered_map<int, std::string> moves_, rights_, colours_;
};

// Reads the entry of $TERM; false (and why) when there is none.
bool loadTermCaps(TermCaps* caps, std::string* error);

}  // namespace pc
