/*
 * Looks up the terminal's control strings in terminfo and expands those that take numbers.
 * loadTermCaps() has to succeed first, as cap() depends on the entry it loads; moveTo(),
 * foreground() and background() then work from the stored patterns.
 */
#include "platform/term_caps.h"

#include <unistd.h>

#include <cstdlib>

// terminfo last: it defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace pc {

namespace {
std::string cap(const char* name, const char* fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  // tigetstr() gives null for a missing capability and -1 for a name that is not a string
  // capability.
  if (!s || s == reinterpret_cast<char*>(-1)) return fallback;
  return s;
}
}  // namespace

std::string TermCaps::moveTo(int row, int col) const {
  if (!cup.empty()) {
    char* s = tiparm(cup.c_str(), row, col);
    if (s) return s;
  }
  // ANSI counts from 1: row 4, column 9 becomes "5;10".
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string TermCaps::foreground(int n) const {
  char* s = setForeground.empty() ? nullptr : tiparm(setForeground.c_str(), n);
  return s ? s : "";
}

std::string TermCaps::background(int n) const {
  char* s = setBackground.empty() ? nullptr : tiparm(setBackground.c_str(), n);
  return s ? s : "";
}

bool loadTermCaps(TermCaps* caps, std::string* error) {
  int err = 0;
  // Passing err makes setupterm() return on failure instead of printing a message and exiting.
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = std::getenv("TERM");
    if (error) *error = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    return false;
  }
  caps->enterScreen = cap("smcup", "");
  caps->leaveScreen = cap("rmcup", "");
  caps->hideCursor = cap("civis", "");
  caps->showCursor = cap("cnorm", "");
  // Falls back to showCursor, so that must be loaded first.
  caps->blockCursor = cap("cvvis", caps->showCursor.c_str());
  caps->clearAll = cap("clear", "\x1b[H\x1b[2J");
  caps->plain = cap("sgr0", "\x1b[m");
  caps->bold = cap("bold", "");
  caps->reverse = cap("rev", "");
  caps->ringBell = cap("bel", "\a");
  caps->cup = cap("cup", "");
  caps->setForeground = cap("setaf", "");
  caps->setBackground = cap("setab", "");
  const int n = tigetnum(const_cast<char*>("colors"));
  caps->colours = n > 0 && !caps->setForeground.empty() && !caps->setBackground.empty() ? n : 0;
  return true;
}

}  // namespace pc
