// How a terminal cell of the screen's picture is shown on the terminal: the
// attributes (reverse video, bold) and the colour numbers of the terminal's
// own palette that stand for its CGA colours, on terminals of 256, 16, 8 or
// no colours.
#pragma once
#include "platform/front/screen_picture.h"

namespace pc {

struct TermLook {
  bool reverse = false, bold = false;
  int fg = -1, bg = -1;  // the terminal's colour numbers; -1: its own
  bool operator==(const TermLook&) const = default;
};

// The look of a cell on a terminal of so many colours (0: none), and the
// character it shows (*shown: a blank where the text is in the colour of its
// background).
//
// Where the terminal has colours, a cell is in the computer's colours; a
// background lighter than the text is reverse video either way, so that
// highlighted items look the same on every terminal, and the terminal's own
// colours stand for light grey text on black except in solid cells. The
// bright colours are the terminal's own bright ones from 16 colours up; with
// eight they are their normal ones, never bold, since bold is drawn with a
// bold font or by overstriking, which smears braille dots into bars. Only a
// terminal without colours shows bright text as bold, and never its dots.
TermLook lookOf(const TermCell& cell, int colours, char32_t* shown);

}  // namespace pc
