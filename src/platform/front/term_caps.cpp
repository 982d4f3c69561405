#include "platform/front/term_caps.h"

#include <unistd.h>

#include <cstdlib>

// terminfo last: it defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace pc {

namespace {
std::string cap(const char* name, const char* fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return fallback;
  return s;
}
}  // namespace

std::string TermCaps::moveTo(int row, int col) const {
  auto [it, added] = moves_.try_emplace(row << 16 | (col & 0xFFFF));
  if (added) {
    char* s = cup.empty() ? nullptr : tiparm(cup.c_str(), row, col);
    it->second = s ? s : "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  }
  return it->second;
}

std::string TermCaps::moveRight(int n) const {
  auto [it, added] = rights_.try_emplace(n);
  if (added) {
    char* s = cuf.empty() ? nullptr : tiparm(cuf.c_str(), n);
    it->second = s ? s : "";
  }
  return it->second;
}

std::string TermCaps::foreground(int n) const {
  auto [it, added] = colours_.try_emplace(n);
  if (added) {
    char* s = setForeground.empty() ? nullptr : tiparm(setForeground.c_str(), n);
    it->second = s ? s : "";
  }
  return it->second;
}

std::string TermCaps::background(int n) const {
  auto [it, added] = colours_.try_emplace(n | 0x10000);
  if (added) {
    char* s = setBackground.empty() ? nullptr : tiparm(setBackground.c_str(), n);
    it->second = s ? s : "";
  }
  return it->second;
}

bool loadTermCaps(TermCaps* caps, std::string* error) {
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = std::getenv("TERM");
    if (error) *error = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    return false;
  }
  caps->enterScreen = cap("smcup", "");
  caps->leaveScreen = cap("rmcup", "");
  caps->hideCursor = cap("civis", "");
  caps->showCursor = cap("cnorm", "");
  caps->blockCursor = cap("cvvis", caps->showCursor.c_str());
  caps->clearAll = cap("clear", "\x1b[H\x1b[2J");
  caps->plain = cap("sgr0", "\x1b[m");
  caps->bold = cap("bold", "");
  caps->reverse = cap("rev", "");
  caps->ringBell = cap("bel", "\a");
  caps->cup = cap("cup", "");
  caps->cuf = cap("cuf", "");
  caps->defaultColours = cap("op", "");
  caps->setForeground = cap("setaf", "");
  caps->setBackground = cap("setab", "");
  const int n = tigetnum(const_cast<char*>("colors"));
  caps->colours = n > 0 && !caps->setForeground.empty() && !caps->setBackground.empty() ? n : 0;
  return true;
}

}  // namespace pc
