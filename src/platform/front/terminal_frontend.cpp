// The machine shown in a terminal: the visible part of the console centred
// in the terminal, a status line below it when there is room, keys read as
// raw bytes and decoded by the key decoder. Each show builds a picture of the
// terminal's cells and writes only the cells that changed, in one write,
// when the terminal's line lets it go (paced_paint.h); the terminal's escape
// sequences come from its terminfo entry.
//
// The terminal is left as it was found on every way out: normal shutdown,
// SIGTERM/SIGHUP (the launcher halts the machine, which unwinds to
// shutdownFrontEnd), exit(), and crash signals, which restore it with
// async-signal-safe calls before the signal is raised again.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/front/frontend.h"
#include "platform/front/key_front_end.h"
#include "platform/front/line_pace.h"
#include "platform/front/paced_paint.h"
#include "platform/front/screen_picture.h"
#include "platform/front/status_line.h"
#include "platform/front/term_caps.h"
#include "platform/front/term_charset.h"
#include "platform/front/term_modes.h"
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
termios g_saved;               // the modes as we found them
termios g_ours;                // the modes we run with
char g_resetSeq[512];          // plain attributes, cursor on, main screen back, ...
size_t g_resetLen = 0;
TermCaps g_caps;
// What the end puts back besides: the modes asked for, and xterm's title.
std::string g_modesBack;
bool g_titlePushed = false;

// The way back, kept where a signal handler can write it: the attributes
// and the character set plain, the cursor on, the main screen, the modes
// and the title as they were.
void setResetSequence() {
  std::string reset = g_caps.plain;
  if (!g_caps.charset.utf8()) reset += g_caps.lineDrawingOff;
  reset += g_caps.showCursor + g_caps.leaveScreen + g_modesBack;
  if (g_titlePushed) reset += kPopTitle;
  g_resetLen = std::min(reset.size(), sizeof g_resetSeq);
  std::memcpy(g_resetSeq, reset.data(), g_resetLen);
}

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

// The speed of the terminal's line where the terminal says it: a serial
// line's own. A pseudo-terminal (a terminal window, SSH, tmux) and the
// Linux console carry a speed nobody set, which says nothing: 0.
long terminalLineBaud(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  const unsigned m = major(st.st_rdev), n = minor(st.st_rdev);
  if ((m >= 136 && m <= 143) || (m == 4 && n < 64) || m == 5) return 0;
  termios t{};
  return ::tcgetattr(fd, &t) == 0 ? baudOfSpeed(cfgetospeed(&t)) : 0;
}

class TerminalBackend : public KeyFrontEnd {
 public:
  explicit TerminalBackend(const LaunchOptions& options)
      : zoom_(options.zoom), lineBaud_(options.lineBaud), program_(options.program) {
    std::copy(std::begin(options.comNamed), std::end(options.comNamed), named_);
  }
  ~TerminalBackend() override { shutdownFrontEnd(); }
  bool start(std::string* error);
  bool showsHeldWrites() const override { return true; }
  void speaker(unsigned hz) override {
    if (hz > 0 && !speakerOn_) bell_ = true;
    speakerOn_ = hz > 0;
  }
  // What the program drew goes at once, as a key's answer does (a box
  // that waits for a key is on the screen before a key can answer it).
  void showNow() override {
    showNow_ = true;
    render();
    showNow_ = false;
  }

 protected:
  void render() override;
  void onSignalWake() override;
  void modeReported(const ModeReport& report) override;
  int64_t frontDeadlineMs() override {
    int64_t keys = KeyFrontEnd::frontDeadlineMs();
    int64_t status = portStateChangeMs(nowMs());  // "no data" appears by itself
    int64_t best = keys;
    for (int64_t t : {status, paints_.dueMs(), noticeUntilMs_})
      if (t >= 0 && (best < 0 || t < best)) best = t;
    return best;
  }
  void screenshotTaken(const std::string& path, const std::string& error) override {
    if (path.empty()) bell_ = true;  // the operator learns it failed
    notice_ = path.empty() ? "F12: " + error : "F12: wrote " + shortPath(path);
    noticeUntilMs_ = nowMs() + kNoticeMs;
    lastStatusMs_ = -1;  // the status line is due now
    answer_.frontKey();  // and answers the key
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
  // The screen starts on the first paint: where the status line has no row
  // and a port needs the operator's eye, a line before it says so and
  // waits a few seconds, or for a key.
  void enterScreen(bool statusRoom);
  // The status line's text (empty where it has no row), and the title's
  // (empty where the terminal has none, or none is needed: a title is
  // set once the status line has had no row, and kept up to date since).
  std::string statusText(int64_t now, bool statusRoom) const;
  std::string titleText(int64_t now, bool statusRoom);
  // Writes the title's sequence where its text changed (xterm's own title
  // pushed first). The title goes by itself: it is not part of the picture.
  void updateTitle(int64_t now, bool statusRoom);
  // Works out the paint that brings the terminal to what the machine shows
  // now; false when there is nothing to paint.
  bool workOutPaint(int64_t now);
  // Puts the held paint out, or the part of it the line lets go (kind:
  // what asked for it); false when it stays held.
  bool putOut(int64_t now, PacedPaint::Kind kind);
  PacedPaint paints_{&g_caps};
  int zoom_ = 1;
  long lineBaud_ = 0;  // the terminal line's speed as given (0: the terminal's own, or 9600)
  std::string program_;
  bool named_[4] = {};    // the operator named the port's device
  bool entered_ = false;  // the screen has started
  bool titled_ = false;   // the title says the states
  std::string lastTitle_;
  unsigned long lastVersion_ = ~0ul;
  unsigned long lastBells_ = 0;
  std::string lastStatus_;
  // The port states change without the screen: they are looked at again at
  // most this often while the screen stays as it is ("no data" comes at a
  // time known beforehand).
  static constexpr int64_t kStatusRecheckMs = 1000;
  int64_t lastStatusMs_ = -1;
  int lastScreenCols_ = 0, lastScreenRows_ = 0;  // the size of the screen last turned into cells
  // Keys: the paint that answers one goes at once (line_pace.h), and so
  // does the one the program asks for at once (showNow).
  KeyAnswer answer_;
  bool showNow_ = false;
  // What the held paint shows.
  unsigned long heldVersion_ = 0;
  std::string heldStatus_;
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
  // The terminal is sent characters in the locale's set: UTF-8, or one
  // byte each (Latin-1, ASCII, ...) with box lines from its line-drawing set.
  std::setlocale(LC_CTYPE, "");

  if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) {
    *error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  // Paints are paced for the line's speed, and the terminal's padding
  // worked out for it.
  const long baud = lineBaud_ > 0 ? lineBaud_ : terminalLineBaud(STDOUT_FILENO);
  paints_.setLine(baud > 0 ? baud : 9600);
  if (!loadTermCaps(&g_caps, error, nullptr, paints_.line().bytesPerSecond() * 10)) return false;
  g_caps.charset = TermCharset(localeCodeset(), g_caps.lineDrawingPairs);
  g_modesBack.clear();
  g_titlePushed = false;
  setResetSequence();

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
  // An xterm is asked whether Alt sends Esc before its key; the answer
  // (a key to the decoder) sets it where it does not.
  if (g_caps.xterm) {
    const std::string ask = askMode(kMetaSendsEscape);
    writeAll(ask.data(), ask.size());
  }
  readSize();
  inputFd_ = STDIN_FILENO;
  return true;
}

void TerminalBackend::modeReported(const ModeReport& report) {
  if (report.mode != kMetaSendsEscape || !g_active) return;
  const ModeChange change = setMode(report.mode, report.value);
  if (change.now.empty() || g_modesBack.find(change.atEnd) != std::string::npos) return;
  writeAll(change.now.data(), change.now.size());
  g_modesBack += change.atEnd;
  setResetSequence();
}

void TerminalBackend::enterScreen(bool statusRoom) {
  entered_ = true;
  std::string ports;
  for (int i = 0; i < 4 && !statusRoom; ++i) {
    SerialEndpoint* ep = portEndpoint(i);
    if (!ep || !named_[i]) continue;
    const PortState state = portState(i, nowMs());
    if (state.well) continue;
    ports += (ports.empty() ? "" : ", ") + ("COM" + std::to_string(i + 1)) + " " + ep->label() +
             " " + state.text;
  }
  if (!ports.empty()) {
    constexpr int kWaitSeconds = 4;
    const std::string line = ports + " (the screen starts in " + std::to_string(kWaitSeconds) +
                             " seconds, or at a key)\r\n";
    writeAll(line.data(), line.size());
    // Bytes before the deadline end the wait as a key does; a terminal's
    // answer about a mode among them is taken as such, not as a key.
    KeyDecoder decoder;
    std::vector<DosKey> keys;
    // The host's clock: the machine's stands still until the screen runs.
    auto hostMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
    const int64_t until = hostMs() + kWaitSeconds * 1000;
    for (int64_t now = hostMs(); now < until && keys.empty(); now = hostMs()) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      const int left = static_cast<int>(until - now);
      if (::poll(&in, 1, left) <= 0) continue;
      unsigned char buf[64];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;
      decoder.feed(buf, static_cast<int>(n), now, keys);
      for (const ModeReport& report : decoder.takeModeReports()) modeReported(report);
      decoder.expire(now + KeyDecoder::kEscDigitWaitMs, keys);
    }
  }
  std::string enter = g_caps.enterScreen + g_caps.hideCursor;
  if (!g_caps.charset.utf8()) enter += g_caps.enableLineDrawing;
  writeAll(enter.data(), enter.size());
  dirty_ = true;
}

std::string TerminalBackend::statusText(int64_t now, bool statusRoom) const {
  if (!statusRoom) return "";
  // Where writing the bottom right cell scrolls, the status line on the
  // last row leaves it out.
  const bool lastRow = (rows_ - lastScreenRows_) / 2 + lastScreenRows_ == rows_ - 1;
  const int width = g_caps.lastCellScrolls && lastRow ? cols_ - 1 : cols_;
  return statusLineText(width, now, notice_);
}

std::string TerminalBackend::titleText(int64_t now, bool statusRoom) {
  if (g_caps.titleStart.empty()) return "";
  titled_ = titled_ || !statusRoom;
  return titled_ ? statusTitleText(program_, now) : "";
}

void TerminalBackend::updateTitle(int64_t now, bool statusRoom) {
  std::string title = titleText(now, statusRoom);
  if (title == lastTitle_) return;
  lastTitle_ = std::move(title);
  std::string out;
  if (g_caps.xterm && !g_titlePushed) {
    out += kPushTitle;
    g_titlePushed = true;
    setResetSequence();
  }
  out += titleSequence(g_caps, lastTitle_, g_caps.charset.utf8());
  writeAll(out.data(), out.size());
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
    if (entered_) {
      std::string enter = g_caps.enterScreen;
      if (!g_caps.charset.utf8()) enter += g_caps.enableLineDrawing;
      writeAll(enter.data(), enter.size());
    }
    dirty_ = true;
  }
  if (g_resized) {
    g_resized = 0;
    readSize();
    dirty_ = true;
  }
}

void TerminalBackend::askToGrow(int vc, int vr) {
  // The screen and the status line's row below it.
  const int cols = std::max(cols_, vc), rows = std::max(rows_, vr + 1);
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
  if (cols_ < vc || rows_ <= vr) askToGrow(vc, vr);
  if (tooSmall_) {
    const auto lines = tooSmallText(vc, vr, cols_, rows_, zoom_ > 1 && graphicsActive());
    for (size_t i = 0; i < lines.size(); ++i) placeText(pic, 0, static_cast<int>(i), lines[i]);
    return pic;
  }
  const int ox = (cols_ - vc) / 2, oy = (rows_ - vr) / 2;
  placePicture(pic, screen, ox, oy);
  if (oy + vr < rows_) placeText(pic, 0, oy + vr, status);
  return pic;
}

bool TerminalBackend::workOutPaint(int64_t now) {
  const Console& c = console();
  const TermPicture screen = terminalPicture(zoom_);
  lastScreenCols_ = screen.cols;
  lastScreenRows_ = screen.rows;
  const bool statusRoom = rows_ > screen.rows && cols_ >= screen.cols;
  if (!entered_) enterScreen(statusRoom);
  lastStatusMs_ = now;
  heldVersion_ = c.version;
  heldStatus_ = statusText(now, statusRoom);
  updateTitle(now, statusRoom);
  if (!dirty_ && !paints_.incomplete() && c.version == lastVersion_ && heldStatus_ == lastStatus_) {
    paints_.drop();  // what was held shows what the terminal shows already
    return false;
  }
  if (paints_.workOut(compose(screen, heldStatus_), dirty_, now)) return true;
  lastVersion_ = heldVersion_;
  lastStatus_ = heldStatus_;
  return false;
}

bool TerminalBackend::putOut(int64_t now, PacedPaint::Kind kind) {
  if (!paints_.ready(now, kind)) return false;
  // What the screen shows is in its file first. Records the disk refused
  // put the screen back to what is in the file: that is painted instead.
  if (!flushHeldWrites()) {
    paints_.drop();
    render();
    return true;
  }
  std::string out = paints_.take(kind);
  dirty_ = false;
  lastVersion_ = heldVersion_;
  lastStatus_ = heldStatus_;
  if (bell_) out += g_caps.ringBell;
  bell_ = false;
  if (out.empty()) return true;
  writeAll(out.data(), out.size());
  paints_.wrote(out.size(), now, kind);
  heldWritesShown();
  return true;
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
  const KeyHistory keys = keyHistory();
  const int64_t stateChange = lastStatusMs_ < 0 ? -1 : portStateChangeMs(lastStatusMs_);
  const bool statusDue = lastStatusMs_ < 0 || now >= lastStatusMs_ + kStatusRecheckMs ||
                         (stateChange >= 0 && now >= stateChange);
  const bool held = paints_.held();
  const bool changed =
      dirty_ || paints_.incomplete() || c.version != (held ? heldVersion_ : lastVersion_);
  if (!changed && !held && !bell_) {
    // Only the status line may have changed: it is looked at without
    // turning the screen into cells again.
    if (!statusDue) {
      answer_.looked(keys);
      return;
    }
    if (lastScreenRows_ > 0) {
      const bool statusRoom = rows_ > lastScreenRows_ && cols_ >= lastScreenCols_;
      const std::string status = statusText(now, statusRoom);
      lastStatusMs_ = now;
      updateTitle(now, statusRoom);
      if (status == lastStatus_) {
        answer_.looked(keys);
        return;
      }
    }
  }
  // A terminal drawn anew (resized, continued) and a bell go at once and
  // whole; a key's answer at once (paced_paint.h); anything else when the
  // line lets it, and it is not even worked out before the pace lets a
  // paint go (the picture is made once, when it may go, not at every
  // reading).
  const PacedPaint::Kind kind = dirty_ || bell_                  ? PacedPaint::Kind::Anew
                                : showNow_ || answer_.owed(keys) ? PacedPaint::Kind::Answer
                                                                 : PacedPaint::Kind::Stream;
  if (kind == PacedPaint::Kind::Stream && !paints_.streamMayGo(now)) return;
  // The picture is worked out again when it may have changed; a held one
  // goes as it is.
  if (changed || statusDue || !held) {
    if (!workOutPaint(now)) {
      if (bell_) {
        writeAll(g_caps.ringBell.data(), g_caps.ringBell.size());
        bell_ = false;
      }
      answer_.looked(keys);
      return;
    }
  }
  if (putOut(now, kind) && kind != PacedPaint::Kind::Stream) answer_.looked(keys);
}

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend(const LaunchOptions& options, std::string* error) {
  auto b = std::make_unique<TerminalBackend>(options);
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
