/*
 * Looks a terminal type up in terminfo and turns its entry into byte strings that can be written
 * to the terminal as they are. loadTermCaps makes the entry current, sets the line speed, then
 * fills the TermCaps: fixed sequences go through tputs at once, while those with parameters are
 * kept as raw patterns. The const methods fill such a pattern in with tiparm, send the result
 * through tputs and keep it in a map, so a repeated move or colour costs one lookup. Both steps
 * lean on curses' global state (cur_term, ospeed), so loading has to come before the methods are
 * used.
 */
#include "platform/front/term_caps.h"

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <utility>

// terminfo last: it defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#include <termcap.h>

namespace pc {

namespace {
// tputs hands its callback nothing but a character, so the destination has to be a global. It is
// set only while padded runs, which limits the working out of sequences to one thread at a time,
// the const methods of TermCaps included.
std::string* g_padded = nullptr;  // where tputs puts what it works out

int collect(int c) {
  g_padded->push_back(static_cast<char>(c));
  return c;
}

// A capability as it goes to the terminal: its padding worked out.
std::string padded(const char* s) {
  std::string out;
  g_padded = &out;
  tputs(s, 1, collect);
  g_padded = nullptr;
  return out;
}

std::string cap(const char* name, const char* fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  // tigetstr gives null for a capability the entry lacks and -1 for a name that is no string
  // capability; neither may be read as text. The fallback is returned as it is, without tputs.
  if (!s || s == reinterpret_cast<char*>(-1)) return fallback;
  return padded(s);
}

// A capability that takes parameters, as it is in the entry (padding and all).
std::string pattern(const char* name) {
  // The padding has to stay in until tiparm has put the parameters in; the caller then passes the
  // result through padded.
  char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

// Ascending by baud: speedOfBaud keeps the last entry that is not too fast, so a new speed has to
// go in at its place.
constexpr std::pair<speed_t, long> kSpeeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};
}  // namespace

std::string unknownTerminalText(const char* term, bool noDatabase) {
  if (!term || !*term)
    return "cannot use the terminal: TERM is not set, so its type is not known; set it to the "
           "terminal's type (TERM=xterm-256color for most desktop terminals, TERM=vt100 for a "
           "serial one)";
  const std::string type = term;
  const std::string refused = "cannot use the terminal type '" + type + "': ";
  if (noDatabase)
    return refused +
           "this system has no terminfo database (Debian's ncurses-base has it; install it)";
  // The terminals whose entries Debian ships apart from ncurses-term's.
  struct Package {
    const char* prefix;
    const char* package;
  };
  static constexpr Package kPackages[] = {{"xterm-kitty", "kitty-terminfo"},
                                          {"foot", "foot-terminfo"}};
  std::string package = "ncurses-term";
  // Matched by prefix, so "foot-direct" gives foot-terminfo too; a type that matches neither keeps
  // ncurses-term.
  for (const Package& p : kPackages)
    if (type.rfind(p.prefix, 0) == 0) package = p.package;
  return refused + "this system has no terminfo entry for it; install the package that has it " +
         "(Debian's " + package + ") or set TERM to a type the system has (TERM=xterm-256color " +
         "for most desktop terminals)";
}

long baudOfSpeed(speed_t code) {
  for (const auto& [c, baud] : kSpeeds)
    if (c == code) return baud;
  return 0;
}

// Rounds down: 14400 gives B9600. Anything below 50 gives B50, the starting value.
speed_t speedOfBaud(long baud) {
  speed_t best = B50;
  for (const auto& [c, b] : kSpeeds)
    if (b <= baud) best = c;
  return best;
}

const std::string& TermCaps::moveTo(int row, int col) const {
  // Row and column share one key: row 2, column 5 is 0x20005. The reference returned stays good as
  // the map grows, since an unordered_map does not move its elements.
  auto [it, added] = moves_.try_emplace(row << 16 | (col & 0xFFFF));
  if (added) {
    // tiparm's result lies in a buffer that its next call reuses, so padded copies it at once.
    // Without a result the ANSI form is used, which counts from 1: row 2, column 5 becomes
    // "\x1b[3;6H".
    char* s = cup.empty() ? nullptr : tiparm(cup.c_str(), row, col);
    it->second =
        s ? padded(s) : "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  }
  return it->second;
}

const std::string& TermCaps::moveRight(int n) const {
  auto [it, added] = sideways_.try_emplace(n);
  if (added) {
    char* s = cuf.empty() ? nullptr : tiparm(cuf.c_str(), n);
    it->second = s ? padded(s) : "";
  }
  return it->second;
}

const std::string& TermCaps::moveLeft(int n) const {
  // Negative keys keep these apart from moveRight's in the same map; this needs n to be at least
  // 1, as 0 would be one key for both.
  auto [it, added] = sideways_.try_emplace(-n);
  if (added) {
    char* s = cub.empty() ? nullptr : tiparm(cub.c_str(), n);
    it->second = s ? padded(s) : "";
    // A few columns: as many single moves (a backspace each) may be shorter.
    if (!left.empty() && (it->second.empty() || n * left.size() < it->second.size())) {
      // With a cub that gives "\x1b[3D" (4 bytes) and a one-byte left, 3 columns become three
      // backspaces; at 4 columns the lengths tie and the cub form stays.
      it->second.clear();
      for (int i = 0; i < n; ++i) it->second += left;
    }
  }
  return it->second;
}

const std::string& TermCaps::deleteChars(int n) const {
  auto [it, added] = shifts_.try_emplace(n);
  if (added) {
    char* s = dch.empty() ? nullptr : tiparm(dch.c_str(), n);
    it->second = s ? padded(s) : "";
  }
  return it->second;
}

const std::string& TermCaps::insertChars(int n) const {
  // The bit 0x10000 separates insertions from deletions in the shared map, so n has to stay below
  // 65536.
  auto [it, added] = shifts_.try_emplace(n | 0x10000);
  if (added) {
    char* s = ich.empty() ? nullptr : tiparm(ich.c_str(), n);
    it->second = s ? padded(s) : "";
  }
  return it->second;
}

const std::string& TermCaps::foreground(int n) const {
  auto [it, added] = colours_.try_emplace(n);
  if (added) {
    char* s = setForeground.empty() ? nullptr : tiparm(setForeground.c_str(), n);
    it->second = s ? padded(s) : "";
  }
  return it->second;
}

const std::string& TermCaps::background(int n) const {
  // Same map as foreground, told apart by the bit 0x10000: colour 4 is key 4 as text and 0x10004
  // as background.
  auto [it, added] = colours_.try_emplace(n | 0x10000);
  if (added) {
    char* s = setBackground.empty() ? nullptr : tiparm(setBackground.c_str(), n);
    it->second = s ? padded(s) : "";
  }
  return it->second;
}

bool loadTermCaps(TermCaps* caps, std::string* error, const char* term, long lineBaud) {
  int err = 0;
  const char* name = term ? term : std::getenv("TERM");
  if (!name || !*name) {
    if (error) *error = unknownTerminalText(name, false);
    return false;
  }
  const std::string refused = std::string("cannot use the terminal type '") + name + "'";
  TERMINAL* before = cur_term;
  // With err passed in, setupterm returns its failure instead of printing a message and ending the
  // program. It sets err to -1 when no terminfo database is found, which selects the other
  // message.
  if (setupterm(name, STDOUT_FILENO, &err) != OK) {
    if (error) *error = unknownTerminalText(name, err == -1);
    return false;
  }
  if (before && before != cur_term) del_curterm(before);  // read again: the old entry goes
  // Padding is a delay on the line, sent as so many NULs at its speed: the
  // speed paints are paced for, where a pseudo-terminal says a nominal one.
  if (lineBaud > 0) ospeed = static_cast<NCURSES_OSPEED>(speedOfBaud(lineBaud));
  // Checked before anything else is filled in, so a refused terminal leaves the other fields as
  // they were.
  caps->cup = pattern("cup");
  if (caps->cup.empty()) {
    if (error) *error = refused + ": it cannot place the cursor";
    return false;
  }
  // From here on cap runs tputs, which works padding out from ospeed; the speed therefore has to
  // be set above.
  caps->enterScreen = cap("smcup", "");
  caps->leaveScreen = cap("rmcup", "");
  caps->hideCursor = cap("civis", "");
  caps->showCursor = cap("cnorm", "");
  // Falls back on showCursor, so that one has to be read first.
  caps->blockCursor = cap("cvvis", caps->showCursor.c_str());
  caps->clearAll = cap("clear", "\x1b[H\x1b[2J");
  // Attributes that could not be turned off again are not used at all.
  caps->plain = cap("sgr0", "");
  caps->bold = caps->plain.empty() ? "" : cap("bold", "");
  caps->reverse = caps->plain.empty() ? "" : cap("rev", "");
  caps->ringBell = cap("bel", "\a");
  caps->cuf = pattern("cuf");
  caps->cub = pattern("cub");
  caps->left = cap("cub1", "");
  caps->down = cap("cud1", "");
  caps->defaultColours = cap("op", "");
  // tigetflag gives 0 for a flag that is absent and -1 for a name that is no flag, hence the test
  // for more than 0.
  caps->erasesInColour = tigetflag(const_cast<char*>("bce")) > 0;
  // Only both together: a row's band moved left is put back together at its end.
  caps->dch = pattern("dch");
  caps->ich = pattern("ich");
  if (caps->dch.empty() || caps->ich.empty()) caps->dch.clear(), caps->ich.clear();
  // A carriage return and a line feed as most terminals have them.
  if (cap("cr", "") == "\r" && caps->down == "\n") caps->nextLine = "\r\n";
  caps->setForeground = pattern("setaf");
  caps->setBackground = pattern("setab");
  // Negative when the entry names no number of colours; the test n > 0 below turns that into 0.
  const int n = tigetnum(const_cast<char*>("colors"));
  const char* noColour = std::getenv("NO_COLOR");
  const bool colourWanted = !(noColour && *noColour);
  caps->colours = colourWanted && n > 0 && !caps->plain.empty() && !caps->setForeground.empty() &&
                          !caps->setBackground.empty()
                      ? n
                      : 0;
  caps->lineDrawingOn = cap("smacs", "");
  caps->lineDrawingOff = cap("rmacs", "");
  // Kept raw, as acsc is a table of character pairs and not a sequence to send; it is left empty
  // unless the set can be switched both on and off.
  caps->lineDrawingPairs =
      caps->lineDrawingOn.empty() || caps->lineDrawingOff.empty() ? "" : pattern("acsc");
  caps->enableLineDrawing = cap("enacs", "");
  caps->lastCellScrolls =
      tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  caps->xterm = std::string(name).rfind("xterm", 0) == 0;
  caps->titleStart = caps->titleEnd = "";
  const std::string toStatus = pattern("tsl"), fromStatus = cap("fsl", "");
  if (tigetflag(const_cast<char*>("hs")) > 0 && !toStatus.empty() && !fromStatus.empty()) {
    // tsl takes the column in the status line at which the text starts; 0 is its first.
    char* s = tiparm(toStatus.c_str(), 0);
    caps->titleStart = s ? padded(s) : "";
    caps->titleEnd = fromStatus;
  }
  // Reached also when tiparm gave nothing above; titleEnd is then set anew, so that start and end
  // belong together.
  if (caps->titleStart.empty() && caps->xterm) {
    caps->titleStart = "\x1b]2;";
    caps->titleEnd = "\a";
  }
  return true;
}

}  // namespace pc
