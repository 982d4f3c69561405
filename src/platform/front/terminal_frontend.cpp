// The machine shown in a terminal: the visible part of the console centred
// in the terminal, a status line below it when there is room, keys read as
// raw bytes and decoded by the key decoder. Each show builds a picture of the
// terminal's cells and writes only the cells that changed, in one write; the
// terminal's escape sequences come from its terminfo entry.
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

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/front/frontend.h"
#include "platform/front/key_front_end.h"
#include "platform/front/screen_picture.h"
#include "platform/front/status_line.h"
#include "platform/front/term_caps.h"
#include "platform/front/term_picture.h"
#include "platform/machine/console.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"

namespace pc {

namespace {

// What a signal handler may touch.
volatile sig_atomic_t g_active = 0;  // the terminal is in our modes
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
bool g_endedTooSmall = false;  // the operator ended the program on the too-small screen
termios g_saved;       // the modes as we found them
termios g_ours;        // the modes we run with
char g_resetSeq[512];  // plain attributes, cursor on, main screen back
size_t g_resetLen = 0;
TermCaps g_caps;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_oldCrash[std::size(kCrashSignals)];
struct sigaction g_oldWinch, g_oldCont;
alignas(16) char g_altStack[64 * 1024];

void writeAll(const char* data, size_t len) {
  while (len > 0) {
    ssize_t w = ::write(STDOUT_FILENO, data, len);
    if (w > 0) {
      data += w;
      len -= static_cast<size_t>(w);
    } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
      return;  // the terminal is gone
    }
  }
}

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

// What the terminal shows while it is too small for the field computer's
// screen: the size needed, the size there is, how to change it and how to
// leave, folded at the words into the width there is.
std::vector<std::string> tooSmallText(int vc, int vr, int cols, int rows, bool zoomed) {
  const std::string text =
      "Terminal too small: " + std::to_string(vc) + " x " + std::to_string(vr) + " needed, " +
      std::to_string(cols) + " x " + std::to_string(rows) +
      " here.\nMake the window larger (drag its corner, or maximise it) or its font smaller" +
      (zoomed ? ", or start the program with a smaller --zoom" : "") +
      ".\nCtrl+C, Esc or q ends the program.";
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(" \n", pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    while (static_cast<int>(word.size()) > cols && cols > 0) {  // a word wider than the terminal
      if (!line.empty()) lines.push_back(line), line.clear();
      lines.push_back(word.substr(0, static_cast<size_t>(cols)));
      word.erase(0, static_cast<size_t>(cols));
    }
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > cols)
      lines.push_back(line), line.clear();
    line += (line.empty() ? "" : " ") + word;
    if (end == text.size() || text[end] == '\n') lines.push_back(line), line.clear();
    pos = end + 1;
  }
  return lines;
}

// Shows a path for the status line: relative to the current folder when it
// is in it.
std::string shortPath(const std::string& path) {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  const std::string here = std::string(cwd) + "/";
  return path.compare(0, here.size(), here) == 0 ? path.substr(here.size()) : path;
}

class TerminalBackend : public KeyFrontEnd {
 public:
  explicit TerminalBackend(int zoom) : zoom_(zoom) {}
  ~TerminalBackend() override { shutdownFrontEnd(); }
  bool start(std::string* error);
  bool showsHeldWrites() const override { return true; }
  void speaker(unsigned hz) override {
    if (hz > 0 && !speakerOn_) bell_ = true;
    speakerOn_ = hz > 0;
  }

 protected:
  void render() override;
  void onSignalWake() override;
  int64_t frontDeadlineMs() override {
    int64_t keys = KeyFrontEnd::frontDeadlineMs();
    int64_t status = portStateChangeMs(nowMs());  // "no data" appears by itself
    int64_t best = keys;
    for (int64_t t : {status, paintDueMs_, noticeUntilMs_})
      if (t >= 0 && (best < 0 || t < best)) best = t;
    return best;
  }
  void screenshotTaken(const std::string& path, const std::string& error) override {
    if (path.empty()) bell_ = true;  // the operator learns it failed
    notice_ = path.empty() ? "F12: " + error : "F12: wrote " + shortPath(path);
    noticeUntilMs_ = nowMs() + kNoticeMs;
    lastStatusMs_ = -1;  // the status line is due now
  }
  // What the keys do is never held back (paced only), for a second.
  void onInput(const unsigned char* bytes, int n) override {
    lastKeyMs_ = nowMs();
    KeyFrontEnd::onInput(bytes, n);
  }
  // While the screen cannot be shown, the keys cannot be seen to do what
  // they do: Ctrl+C, Esc and q end the program, the others are dropped.
  bool frontKey(const DosKey& k) override {
    if (!tooSmall_) return false;
    if (!k.extended && (k.code == 3 || k.code == key::Esc || k.code == 'q' || k.code == 'Q')) {
      g_endedTooSmall = true;
      requestHalt();
    }
    return true;
  }

 private:
  void readSize();
  // The terminal's picture: the field computer's screen (terminalPicture,
  // text or graphics) centred, the status line below it when there is room.
  const TermPicture& compose(const TermPicture& screen, const std::string& status);
  TermPicture composed_;  // compose()'s picture, its buffer kept from paint to paint
  // Asks an xterm-like terminal to grow to the size the screen needs (once
  // for each size needed; terminals that do not grow ignore it).
  void askToGrow(int vc, int vr);

  TermPainter painter_{&g_caps};
  int zoom_ = 1;
  unsigned long lastVersion_ = ~0ul;
  unsigned long lastBells_ = 0;
  std::string lastStatus_;
  // The port states change without the screen: they are looked at again at
  // most this often while the screen stays as it is.
  static constexpr int64_t kStatusRecheckMs = 250;
  int64_t lastStatusMs_ = -1;
  int lastScreenCols_ = 0, lastScreenRows_ = 0;  // the size of the screen last turned into cells
  // The terminal is paced as a 9600-baud line would carry it (a field user
  // may watch over a slow link): after a paint of n bytes the next waits
  // until those bytes would have gone, a quarter of a second at the most, and
  // the changes made meanwhile go out together. Keys and small changes,
  // which are few bytes, are drawn at once. While the screen keeps changing
  // (a plot scrolling at every reading), a paint that costs more than three
  // quarters of what the line carried since the last one is held back, half
  // a second at the most: a later picture is often much cheaper (the plot
  // moved by whole terminal cells, which the terminal moves itself), and the
  // stream leaves a quarter of the line to the keys' answers and to whatever
  // else shares a slow link. After half a second a paint is held only while
  // it costs more than the whole line carried (a plot moved by part of a
  // cell, all of it written again, where the next reading moves it by whole
  // cells), three quarters of a second at the most.
  static constexpr int64_t kPaceBytesPerSecond = 960;
  static constexpr int64_t kStreamBytesPerSecond = kPaceBytesPerSecond * 3 / 4;
  static constexpr int64_t kLongestPaceMs = 250;
  static constexpr int64_t kLongestHoldMs = 500;
  static constexpr int64_t kLongestCostlyHoldMs = 750;
  static constexpr size_t kSmallPaint = 48;
  // While the screen changes by itself (readings streaming in, no key for a
  // second), paints are at least kStreamPaceMs apart (three or four a
  // second: each is a wake-up of the terminal and, with the records held
  // for it, of the disk) and a change held back
  // goes out at most kStreamHoldMs after the last paint; in between, a paint
  // waits for the next wake-up the machine has anyway (the next reading),
  // so a stream of readings costs no wake-ups of its own.
  static constexpr int64_t kStreamPaceMs = 250;
  static constexpr int64_t kStreamHoldMs = 350;
  int64_t nextPaintMs_ = -1;  // no paint before this (machine time)
  int64_t paintDueMs_ = -1;   // a paint held back is due then, or -1
  int64_t lastPaintMs_ = -1;
  static constexpr int64_t kKeyAnswerMs = 1000;
  int64_t lastKeyMs_ = -1;
  // The paint worked out and held back: the painter after it, its bytes,
  // and what it shows.
  bool held_ = false;
  TermPainter heldPainter_{&g_caps};
  std::string heldOut_;
  unsigned long heldVersion_ = 0;
  std::string heldStatus_;
  // When a paint of so many bytes may go out (now: at once).
  int64_t paintAllowedMs(size_t bytes, int64_t now) const;
  bool dirty_ = true;  // the whole terminal must be drawn again
  bool bell_ = false;
  bool speakerOn_ = false;
  int cols_ = 80, rows_ = 24;
  bool tooSmall_ = false;  // the terminal cannot show the screen
  int askedCols_ = 0, askedRows_ = 0;
  // What F12 did, on the status line for a few seconds.
  static constexpr int64_t kNoticeMs = 4000;
  std::string notice_;
  int64_t noticeUntilMs_ = -1;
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
  if (!loadTermCaps(&g_caps, error)) return false;
  std::string reset = g_caps.plain + g_caps.showCursor + g_caps.leaveScreen;
  g_resetLen = std::min(reset.size(), sizeof g_resetSeq);
  std::memcpy(g_resetSeq, reset.data(), g_resetLen);

  // Bytes exactly as typed: no signals from Ctrl+C or Ctrl+Z, no flow
  // control, no CR/LF translation, no echo. Bytes exactly as written, too:
  // the painter counts what it sends, and a line feed turned into a carriage
  // return and a line feed would cost a byte more a row.
  g_ours = g_saved;
  g_ours.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  g_ours.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  g_ours.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g_ours.c_cc[VMIN] = 1;
  g_ours.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_ours);

  g_active = 1;
  installHandlers();
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit([] { shutdownFrontEnd(); });
    atExitSet = true;
  }
  std::string enter = g_caps.enterScreen + g_caps.hideCursor;
  writeAll(enter.data(), enter.size());
  readSize();
  inputFd_ = STDIN_FILENO;
  return true;
}

void TerminalBackend::readSize() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
}

void TerminalBackend::onSignalWake() {
  if (!g_active) return;
  if (g_continued) {
    // Someone stopped us and the shell may have changed the modes meanwhile.
    g_continued = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_ours);
    std::string enter = g_caps.enterScreen;
    writeAll(enter.data(), enter.size());
    dirty_ = true;
  }
  if (g_resized) {
    g_resized = 0;
    readSize();
    dirty_ = true;
  }
}

void TerminalBackend::askToGrow(int vc, int vr) {
  const int cols = std::max(cols_, vc), rows = std::max(rows_, vr);
  if (cols == askedCols_ && rows == askedRows_) return;
  askedCols_ = cols;
  askedRows_ = rows;
  const std::string ask = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
  writeAll(ask.data(), ask.size());
}

const TermPicture& TerminalBackend::compose(const TermPicture& screen, const std::string& status) {
  TermPicture& pic = composed_;
  pic.cols = std::max(cols_, 0);
  pic.rows = std::max(rows_, 0);
  pic.cells.assign(static_cast<size_t>(pic.cols) * pic.rows, TermCell{});
  pic.cursorCol = pic.cursorRow = -1;
  pic.solidCursor = false;
  const int vc = screen.cols, vr = screen.rows;
  tooSmall_ = cols_ < vc || rows_ < vr;
  if (tooSmall_) {
    askToGrow(vc, vr);
    const auto lines = tooSmallText(vc, vr, cols_, rows_, zoom_ > 1 && graphicsActive());
    for (size_t i = 0; i < lines.size(); ++i) placeText(pic, 0, static_cast<int>(i), lines[i]);
    return pic;
  }
  const int ox = (cols_ - vc) / 2, oy = (rows_ - vr) / 2;
  placePicture(pic, screen, ox, oy);
  if (oy + vr < rows_) placeText(pic, 0, oy + vr, status);
  return pic;
}

int64_t TerminalBackend::paintAllowedMs(size_t bytes, int64_t now) const {
  if (bytes <= kSmallPaint || lastPaintMs_ < 0) return now;
  if (lastKeyMs_ >= 0 && now < lastKeyMs_ + kKeyAnswerMs) return now;
  const auto n = static_cast<int64_t>(bytes);
  int64_t at = lastPaintMs_ + n * 1000 / kStreamBytesPerSecond;
  if (at > lastPaintMs_ + kLongestHoldMs)
    at = std::clamp(lastPaintMs_ + n * 1000 / kPaceBytesPerSecond, lastPaintMs_ + kLongestHoldMs,
                    lastPaintMs_ + kLongestCostlyHoldMs);
  return std::max(now, at);
}

void TerminalBackend::render() {
  if (!g_active) return;
  const Console& c = console();
  if (c.bells != lastBells_) {
    lastBells_ = c.bells;
    bell_ = true;
  }
  const int64_t now = nowMs();
  if (noticeUntilMs_ >= 0 && now >= noticeUntilMs_) {
    notice_.clear();
    noticeUntilMs_ = -1;
    lastStatusMs_ = -1;
  }
  const bool statusDue = lastStatusMs_ < 0 || now >= lastStatusMs_ + kStatusRecheckMs;
  if (!dirty_ && c.version == lastVersion_ && !bell_ && !statusDue && !held_) return;
  // Only the status line may have changed: it is looked at without
  // turning the screen into cells again.
  if (!dirty_ && !bell_ && !held_ && c.version == lastVersion_ && lastScreenRows_ > 0) {
    const bool statusRoom = rows_ > lastScreenRows_ && cols_ >= lastScreenCols_;
    const std::string status = statusRoom ? statusLineText(cols_, now, notice_) : std::string();
    if (status == lastStatus_) {
      lastStatusMs_ = now;
      paintDueMs_ = -1;
      return;
    }
  }
  // Held back: the picture is made once, when the pace lets it out.
  if (!dirty_ && !bell_ && now < nextPaintMs_) {
    paintDueMs_ = nextPaintMs_;
    return;
  }
  const bool keyAnswer = lastKeyMs_ >= 0 && now < lastKeyMs_ + kKeyAnswerMs;
  if (!dirty_ && !bell_ && !keyAnswer && lastPaintMs_ >= 0 && now < lastPaintMs_ + kStreamPaceMs) {
    paintDueMs_ = std::max(nextPaintMs_, lastPaintMs_ + kStreamHoldMs);
    return;
  }
  paintDueMs_ = -1;
  const bool urgent = dirty_ || bell_;
  if (!(held_ && !urgent && !statusDue && c.version == heldVersion_)) {
    const TermPicture screen = terminalPicture(zoom_);
    lastScreenCols_ = screen.cols;
    lastScreenRows_ = screen.rows;
    const bool statusRoom = rows_ > screen.rows && cols_ >= screen.cols;
    std::string status = statusRoom ? statusLineText(cols_, now, notice_) : std::string();
    lastStatusMs_ = now;
    if (!dirty_ && c.version == lastVersion_ && status == lastStatus_ && !bell_) {
      held_ = false;
      return;
    }
    heldPainter_ = painter_;
    if (dirty_) heldPainter_.invalidate();
    heldOut_ = heldPainter_.paint(compose(screen, status));
    heldVersion_ = c.version;
    heldStatus_ = std::move(status);
  }
  if (!urgent) {
    const int64_t allowed = paintAllowedMs(heldOut_.size(), now);
    if (allowed > now) {
      held_ = true;
      paintDueMs_ = allowed;
      return;
    }
  }
  held_ = false;
  dirty_ = false;
  lastVersion_ = heldVersion_;
  lastStatus_ = heldStatus_;
  std::swap(painter_, heldPainter_);  // the old one's buffers serve the next paint
  std::string out = std::move(heldOut_);
  heldOut_.clear();
  if (bell_) out += g_caps.ringBell;
  bell_ = false;
  if (!out.empty()) {
    flushHeldWrites();  // what the screen shows is in its file first
    writeAll(out.data(), out.size());
  }
  const int64_t pace = static_cast<int64_t>(out.size()) * 1000 / kPaceBytesPerSecond;
  nextPaintMs_ = now + (pace < kLongestPaceMs ? pace : kLongestPaceMs);
  lastPaintMs_ = now;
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

int frontEndExitStatus() {
  return g_endedTooSmall ? 1 : 0;
}

void shutdownFrontEnd() {
  if (!g_active) return;
  g_active = 0;
  writeAll(g_resetSeq, g_resetLen);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  removeHandlers();
}

}  // namespace pc
