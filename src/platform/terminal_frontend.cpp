// The machine shown in a terminal: the visible part of the console centred
// in the terminal, drawn with ncursesw; keys read as raw bytes and decoded
// by the key decoder (ncurses' own key reading is not used).
//
// The terminal is left as it was found on every way out: normal shutdown,
// SIGTERM/SIGHUP (the launcher halts the machine, which unwinds to
// shutdownFrontEnd), exit(), and crash signals, which restore it with
// async-signal-safe calls before the signal is raised again.
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/key_front_end.h"
#include "platform/screen_picture.h"
#include "platform/terminal_style.h"

// ncurses last: its macros (clear, erase, move, timeout...) must not meet the
// declarations above.
#include <ncurses.h>

namespace pc {

namespace {

// What a signal handler may touch.
volatile sig_atomic_t g_active = 0;  // the terminal is in our modes
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
termios g_saved;       // the modes as we found them
char g_resetSeq[512];  // plain attributes, cursor on, main screen back
size_t g_resetLen = 0;
SCREEN* g_screen = nullptr;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_oldCrash[std::size(kCrashSignals)];
struct sigaction g_oldWinch, g_oldCont;
alignas(16) char g_altStack[64 * 1024];

void restoreFromSignal() {
  if (!g_active) return;
  g_active = 0;
  ssize_t r = ::write(STDOUT_FILENO, g_resetSeq, g_resetLen);
  (void)r;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void onCrash(int sig) {
  restoreFromSignal();
  // SA_RESETHAND put the default action back: raising again ends the
  // program as the signal would have (core dump included).
  ::raise(sig);
}

void onWinch(int) {
  g_resized = 1;
  RealtimeBackend::wakeFromSignal();
}

void onCont(int) {
  g_continued = 1;
  RealtimeBackend::wakeFromSignal();
}

void appendCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(s);
  if (g_resetLen + n >= sizeof g_resetSeq) return;
  std::memcpy(g_resetSeq + g_resetLen, s, n);
  g_resetLen += n;
}

void installHandlers() {
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  ::sigaltstack(&ss, nullptr);  // a stack overflow still restores the terminal

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onCrash;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &sa, &g_oldCrash[i]);

  sa.sa_flags = SA_RESTART;
  sa.sa_handler = onWinch;
  sigaction(SIGWINCH, &sa, &g_oldWinch);
  sa.sa_handler = onCont;
  sigaction(SIGCONT, &sa, &g_oldCont);
}

void removeHandlers() {
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &g_oldCrash[i], nullptr);
  sigaction(SIGWINCH, &g_oldWinch, nullptr);
  sigaction(SIGCONT, &g_oldCont, nullptr);
}

bool utf8Locale() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

class TerminalBackend : public KeyFrontEnd {
 public:
  explicit TerminalBackend(int zoom) : zoom_(zoom) {}
  ~TerminalBackend() override { shutdownFrontEnd(); }
  bool start(std::string* error);
  void speaker(unsigned hz) override {
    if (hz > 0 && !speakerOn_ && g_active) beep();
    speakerOn_ = hz > 0;
  }

 protected:
  void render() override;
  void onSignalWake() override;
  void screenshotTaken(const std::string& path, const std::string&) override {
    if (path.empty() && g_active) beep();  // the operator learns it failed
  }

 private:
  void draw();
  unsigned long lastVersion_ = 0;
  unsigned long lastBells_ = 0;
  bool dirty_ = true;  // the whole screen must be drawn again
  bool speakerOn_ = false;
  bool tooSmall_ = false;
  int zoom_ = 1;
  int ox_ = -1, oy_ = -1, vc_ = -1, vr_ = -1;
};

bool TerminalBackend::start(std::string* error) {
  if (!::isatty(STDIN_FILENO)) {
    *error = "standard input is not a terminal; use --headless";
    return false;
  }
  if (!::isatty(STDOUT_FILENO)) {
    *error = "standard output is not a terminal; use --headless";
    return false;
  }
  // Only the character set follows the environment: numbers and dates that
  // the program formats must not change with the operator's locale.
  std::setlocale(LC_CTYPE, "");
  if (!utf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");

  if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) {
    *error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  g_screen = newterm(nullptr, stdout, stdin);
  if (!g_screen) {
    const char* term = std::getenv("TERM");
    *error = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    return false;
  }
  set_term(g_screen);
  g_resetLen = 0;
  appendCap("sgr0");
  appendCap("cnorm");
  appendCap("rmcup");

  startTerminalColours();

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  typeahead(-1);  // we read the input ourselves; ncurses must not peek at it
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  // Bytes exactly as typed: no signals from Ctrl+C or Ctrl+Z, no flow
  // control, no CR/LF translation.
  termios t;
  ::tcgetattr(STDIN_FILENO, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
  def_prog_mode();

  g_active = 1;
  installHandlers();
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit([] { shutdownFrontEnd(); });
    atExitSet = true;
  }
  inputFd_ = STDIN_FILENO;
  return true;
}

void TerminalBackend::onSignalWake() {
  if (!g_active) return;
  if (g_continued) {
    // Someone stopped us and the shell may have changed the modes meanwhile.
    g_continued = 0;
    reset_prog_mode();
    dirty_ = true;
  }
  if (g_resized) {
    g_resized = 0;
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    dirty_ = true;
  }
  if (dirty_) ::clear();  // the terminal's own picture cannot be trusted: repaint all
}

void TerminalBackend::render() {
  if (!g_active) return;
  const Console& c = console();
  if (c.bells != lastBells_) {
    lastBells_ = c.bells;
    beep();
  }
  if (dirty_ || c.version != lastVersion_) draw();
}

void TerminalBackend::draw() {
  const Console& c = console();
  lastVersion_ = c.version;
  bool full = dirty_;
  dirty_ = false;
  const TermPicture pic = terminalPicture(zoom_);
  const int vc = pic.cols, vr = pic.rows;
  if (COLS < vc || LINES < vr) {
    if (!tooSmall_ || full) {
      ::erase();
      // The longest text that fits in the width there is.
      std::string size = std::to_string(vc) + " x " + std::to_string(vr);
      std::string msg;
      for (const std::string& m : {"Terminal too small: " + size + " needed",
                                   "Too small: " + size + " needed", size + " needed", size}) {
        msg = m;
        if (static_cast<int>(m.size()) <= COLS) break;
      }
      mvaddnstr(0, 0, msg.c_str(), COLS);
      tooSmall_ = true;
    }
    curs_set(0);
    refresh();
    return;
  }
  const int ox = (COLS - vc) / 2, oy = (LINES - vr) / 2;
  if (tooSmall_ || ox != ox_ || oy != oy_ || vc != vc_ || vr != vr_) ::erase();  // blank margins
  tooSmall_ = false;
  ox_ = ox;
  oy_ = oy;
  vc_ = vc;
  vr_ = vr;

  for (int r = 0; r < vr; ++r)
    for (int col = 0; col < vc; ++col) {
      const TermCell& cell = pic.at(col, r);
      CellStyle st = styleFor(cell.fg, cell.bg);
      wchar_t wc[2] = {st.blank ? L' ' : static_cast<wchar_t>(cell.ch), 0};
      cchar_t cc;
      setcchar(&cc, wc, st.attrs, 0, nullptr);
      mvadd_wch(oy + r, ox + col, &cc);  // the bottom right cell reports ERR but is drawn
    }

  bool show = pic.cursorCol >= 0;
  curs_set(show ? (pic.solidCursor ? 2 : 1) : 0);
  if (show) ::move(oy + pic.cursorRow, ox + pic.cursorCol);
  refresh();
}

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend(const LaunchOptions& options, std::string* error) {
  auto b = std::make_unique<TerminalBackend>(options.zoom);
  std::string why;
  if (!b->start(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  return b;
}

void shutdownFrontEnd() {
  if (!g_active) return;
  endwin();
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_active = 0;
  removeHandlers();
  if (g_screen) {
    delscreen(g_screen);
    g_screen = nullptr;
  }
}

}  // namespace pc
