// The escape sequences of the terminal the program runs in, from its
// terminfo entry (ANSI sequences where the entry has none), each already
// sent through tputs: a padding such as "$<5>" is turned into the delay
// the terminal needs (or dropped where it needs none), never written as text.
#pragma once
#include <termios.h>

#include <string>
#include <unordered_map>

#include "platform/front/term_charset.h"

namespace pc {

struct TermCaps {
  std::string enterScreen, leaveScreen;  // the alternate screen
  std::string hideCursor, showCursor, blockCursor;
  std::string clearAll, plain, bold, reverse, ringBell;
  std::string cup;   // the terminfo pattern of cursor positioning
  std::string cuf;   // the pattern of a move n columns right (or none)
  std::string cub;   // the pattern of a move n columns left (or none)
  std::string left;  // one column left (or none)
  // One row down in the same column (or none). The front end writes its
  // bytes untranslated, so that a line feed stays one.
  std::string down;
  std::string dch, ich;         // the patterns deleting and inserting n characters (or none)
  std::string nextLine;         // to the first column of the next row (or none)
  std::string defaultColours;   // both colours back to the terminal's own (or none)
  bool erasesInColour = false;  // clearing fills in the background in force (bce)
  std::string setForeground, setBackground;  // patterns taking a colour number
  int colours = 0;                           // how many the terminal has (0: none)
  // The line-drawing set: terminfo's pairs of a VT100 name and what is sent
  // for it (acsc), the switches into and out of it, and what makes it
  // usable at all (enacs; often none).
  std::string lineDrawingPairs, lineDrawingOn, lineDrawingOff, enableLineDrawing;
  // Writing the bottom right cell scrolls the screen: the terminal wraps at
  // once after the last column (automatic margins without xenl, as ANSI.SYS).
  bool lastCellScrolls = false;
  // The sequences around a title, where the terminal has one: terminfo's
  // status line (tsl, fsl), or an xterm's title (empty: none).
  std::string titleStart, titleEnd;
  bool xterm = false;  // the type is an xterm's, which take xterm's own sequences
  // What the terminal is sent for each character: the locale's set and the
  // line-drawing set (UTF-8 unless the front end sets it from the locale).
  TermCharset charset;

  // Cursor to a 0-based row and column.
  const std::string& moveTo(int row, int col) const;
  // Cursor n columns to the right or left (empty where the terminal has no
  // such move).
  const std::string& moveRight(int n) const;
  const std::string& moveLeft(int n) const;
  // Deletes n characters at the cursor, the rest of the row moving left, or
  // inserts n blanks there, the rest moving right (empty where the terminal
  // cannot). The cursor stays; the cells the row leaves free are blanks of
  // an unknown look.
  const std::string& deleteChars(int n) const;
  const std::string& insertChars(int n) const;
  // Text or background in colour n (of the terminal's own numbering).
  const std::string& foreground(int n) const;
  const std::string& background(int n) const;

 private:
  // Worked-out sequences: terminfo patterns are interpreted once each (the
  // moves left under negative counts).
  mutable std::unordered_map<int, std::string> moves_, sideways_, colours_, shifts_;
};

// Reads the entry of the terminal type (by default $TERM); false (and why)
// when there is none, or when the terminal cannot place its cursor (a
// "dumb" one), which a full-screen program cannot use. NO_COLOR in the
// environment (set and not empty) leaves the colours out; reverse video and
// bold stay. Padding is worked out for a line of lineBaud (0: the speed the
// standard output's terminal says).
bool loadTermCaps(TermCaps* caps, std::string* error, const char* term = nullptr,
                  long lineBaud = 0);

// A terminal line's speed in baud from its termios code (0 for B0 or one
// unknown), and the code of the fastest standard speed at most baud.
long baudOfSpeed(speed_t code);
speed_t speedOfBaud(long baud);

// Why a terminal type cannot be used and what to do about it: TERM unset
// (term null or empty), no terminfo database at all, or no entry for the type.
std::string unknownTerminalText(const char* term, bool noDatabase);

}  // namespace pc
