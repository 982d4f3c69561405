// What the terminal front end asks of the terminal beyond drawing, and puts
// back when it ends: Alt sending Esc before its key (xterm's
// metaSendsEscape, DECSET 1036), so that Alt with a digit is a function key
// where xterm would send Alt+1 as the 8-bit character 0xB1; and the title,
// which says the ports' states where the status line has no row, pushed
// onto xterm's title stack first so that the terminal's own comes back.
#pragma once
#include <string>

#include "platform/front/term_caps.h"

namespace pc {

constexpr int kMetaSendsEscape = 1036;

// The question how a private mode stands (DECRQM); the terminal answers it
// with a ModeReport (key_decoder.h), or not at all where it does not know it.
std::string askMode(int mode);

// What an answer about a mode calls for: what to send now to have the mode
// set, and what to send at the end to put it back (both empty where it is
// set already, or the terminal cannot change it).
struct ModeChange {
  std::string now, atEnd;
};
ModeChange setMode(int mode, int answer);

// The title stack of xterm and the terminals that follow it: the title the
// terminal has is kept, and comes back, where the terminal has the stack.
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";

// The sequence that makes text the terminal's title (empty where it has
// none). Control characters in text become '?', and so does any byte
// beyond ASCII in a terminal that is not UTF-8.
std::string titleSequence(const TermCaps& caps, const std::string& text, bool utf8);

}  // namespace pc
