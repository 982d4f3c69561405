/*
 * Runs a program in lockstep on virtual time and looks at its screen and files while it waits. In
 * waitUntil() and advance() the clock jumps to the program's own deadline or the next device
 * event, whichever comes first, and the program is then resumed. The key and waitFor functions all
 * come down to waitUntil(), which fails the test with a dump() of the screen. Backend, ports, open
 * files and the logger's state are global to the process, so powerOn() sets them up and the
 * destructor detaches what it can.
 */
#include "sim_machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/geometry.h"
#include "core/state.h"
#include "platform/front/frontend.h"
#include "platform/front/screen_picture.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine_reset.h"
#include "png_picture.h"

int loggerMain();

uint16_t screenCell(int row0, int col0) {
  // The two readers take their arguments in opposite order: column first from the framebuffer, row
  // first from the text cells.
  return pc::graphicsActive() ? pc::readTextCell(col0, row0) : pc::cellAt(row0, col0);
}

std::string screenText(int row0, int col0, int len) {
  std::string s;
  for (int c = col0; c < col0 + len; ++c) s += static_cast<char>(screenCell(row0, c) & 0xFF);
  return s;
}

int64_t SimMachine::localMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm() reads the fields as UTC, so the host's time zone and daylight saving never shift a
  // test's clock.
  return static_cast<int64_t>(timegm(&tm)) * 1000;
}

int64_t SimMachine::defaultStart() {
  return localMs(2026, 3, 5, 9, 40, 0);
}

SimMachine::SimMachine(int64_t localWallStartMs)
    : SimMachine(pc::ProgramRuns::OnItsOwnThread, localWallStartMs) {}

SimMachine::SimMachine(pc::ProgramRuns runs, int64_t localWallStartMs)
    : backend_(std::make_unique<pc::VirtualBackend>(localWallStartMs, runs)) {
  // In the folder for temporary files the host names (TMPDIR), as any
  // program's scratch files.
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp() replaces the X's in place, so tmpl afterwards holds the real folder name.
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/fieldlogger-test-XXXXXX";
  ownDir_ = ::mkdtemp(tmpl.data()) != nullptr;
  // With ownDir_ false, reset() and the destructor leave the shared /tmp alone instead of emptying
  // it.
  dir_ = ownDir_ ? tmpl : "/tmp";
  powerOn();
}

void SimMachine::powerOn() {
  pc::resetMachine();
  resetState();
  pc::setWorkingDirectory(dir_);
  pc::setBackend(backend_.get());
  // The program runs only while the test waits for it: no lock is needed.
  pc::setSyncObserver([this](const pc::SyncSeen& s) { syncs_.push_back(s); });
}

void SimMachine::reset() {
  // The program is stopped before its files and ports are taken from under it.
  backend_->restart();
  pc::closeAllFiles();
  pc::unbindAllPorts();
  syncs_.clear();
  std::error_code ec;
  if (ownDir_)
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::remove_all(entry.path(), ec);
  powerOn();
}

SimMachine::~SimMachine() {
  backend_->halt();
  pc::closeAllFiles();
  pc::setSyncObserver(nullptr);
  pc::unbindAllPorts();
  // The global pointer is cleared here because backend_ itself is destroyed right after this body.
  pc::setBackend(nullptr);
  std::error_code ec;
  if (ownDir_) std::filesystem::remove_all(dir_, ec);
}

void SimMachine::start() {
  start([] { loggerMain(); });
}
void SimMachine::start(std::function<void()> program) {
  backend_->start(std::move(program));
}

bool SimMachine::ended() const {
  return backend_->finished();
}
int64_t SimMachine::now() const {
  return backend_->nowMs();
}

void SimMachine::resumeOnce() {
  backend_->resume();
}

// The condition is tested before time moves, so one that already holds costs no step. It is tested
// again after each resume, not at moments in between.
bool SimMachine::waitUntil(const std::function<bool()>& cond, int64_t limitMs,
                           const std::string& what) {
  const int64_t limit = now() + limitMs;
  for (;;) {
    if (cond()) return true;
    if (ended()) {
      ADD_FAILURE() << "the program ended while waiting for " << what << "\n" << dump();
      return false;
    }
    int64_t next = backend_->waitDeadline();
    int64_t device = pc::nextDeviceEventMs();
    // A negative time means nothing is due. With a deadline of 500 and a device event at 320 the
    // next step goes to 320; with no deadline it goes to 320 as well.
    if (device >= 0 && (next < 0 || device < next)) next = device;
    // Neither time nor a device can wake the program now, so going on would loop for ever.
    if (next < 0) {
      ADD_FAILURE() << "the program waits for a key, not for " << what << "\n" << dump();
      return false;
    }
    // An event exactly at the limit still runs: from 1000 with limitMs 10000, one at 11000 is
    // stepped to, one at 11001 is a timeout.
    if (next > limit) {
      backend_->setNow(limit);
      ADD_FAILURE() << "timed out after " << limitMs << " ms waiting for " << what << "\n"
                    << dump();
      return false;
    }
    backend_->setNow(next);
    resumeOnce();
  }
}

// Unlike waitUntil(), a program that waits only for a key is no failure here: the clock just moves
// on. From 1000, advance(100) with deadlines at 1040 and then 1150 steps to 1040 and ends at 1100.
void SimMachine::advance(int64_t ms) {
  const int64_t until = now() + ms;
  while (!ended()) {
    int64_t next = backend_->waitDeadline();
    int64_t device = pc::nextDeviceEventMs();
    if (device >= 0 && (next < 0 || device < next)) next = device;
    if (next < 0 || next > until) break;
    backend_->setNow(next);
    resumeOnce();
  }
  backend_->setNow(until);
  // Lets the program see the final time even though none of its deadlines fell on it.
  if (!ended()) resumeOnce();
}

void SimMachine::queueKey(int key) {
  if (key & Key::kExt)
    pc::pushExtendedKey(key & 0xFF);
  else
    pc::pushKey(key);
}

// Without the resume, waitUntil() would report a program with no deadline as waiting for a key,
// although one is queued. The key counts as read once the buffer is empty, so keys left by
// queueKey() must be read too.
void SimMachine::press(int key, int64_t limitMs) {
  queueKey(key);
  resumeOnce();  // the program may be waiting for input only
  waitUntil([] { return pc::keysWaiting() == 0; }, limitMs, "the program to read a key");
}

// A plain int as second argument selects this overload: press(Key::Down, 3) is three keys, not a
// limit of 3 ms.
void SimMachine::press(int key, int times) {
  for (int i = 0; i < times; ++i) press(key);
}

void SimMachine::type(const std::string& text) {
  // Where char is signed, a byte above 127 would become a negative int with the kExt bit set, and
  // be queued as an extended key.
  for (char c : text) press(static_cast<unsigned char>(c));
}

// Rows are searched one by one, so text that wraps onto the next row is not found.
bool SimMachine::showsText(const std::string& text) const {
  const auto& c = pc::console();
  for (int r = 1; r <= c.viewRows; ++r)
    if (row(r).find(text) != std::string::npos) return true;
  return false;
}

bool SimMachine::waitForText(const std::string& text, int64_t limitMs) {
  return waitUntil([&] { return showsText(text); }, limitMs, "\"" + text + "\" on the screen");
}

bool SimMachine::waitForRow(int screenRow, const std::string& text, int64_t limitMs) {
  return waitUntil([&] { return row(screenRow).find(text) != std::string::npos; }, limitMs,
                   "\"" + text + "\" on screen row " + std::to_string(screenRow));
}

bool SimMachine::waitForFrameRow(int fr, const std::string& text, int64_t limitMs) {
  return waitUntil([&] { return frameRow(fr).find(text) != std::string::npos; }, limitMs,
                   "\"" + text + "\" on frame row " + std::to_string(fr));
}

bool SimMachine::waitForEnd(int64_t limitMs) {
  return waitUntil([&] { return ended(); }, limitMs, "the program to end");
}

std::string SimMachine::row(int screenRow) const {
  return screenText(screenRow - 1, 0, pc::console().viewCols);
}

std::string SimMachine::frameRow(int fr) const {
  return frameText(fr, 1, 24);
}

std::string SimMachine::frameText(int fr, int fc, int len) const {
  // Both the frame position and geo's offsets lead to a 0-based cell: with rowmove 2, frame row 5
  // is row index 6, which is screen row 7.
  return screenText(geo.rowmove + fr - 1, geo.colmove + fc - 1, len);
}

char SimMachine::charAt(int r, int c) const {
  return static_cast<char>(screenCell(r - 1, c - 1) & 0xFF);
}

int SimMachine::attrAt(int r, int c) const {
  return screenCell(r - 1, c - 1) >> 8;
}

int SimMachine::frameAttr(int fr, int fc) const {
  return attrAt(geo.rowmove + fr, geo.colmove + fc);
}

unsigned long SimMachine::bells() const {
  return pc::console().bells;
}

std::string SimMachine::dump() const {
  const auto& c = pc::console();
  std::ostringstream out;
  const bool graphics = pc::graphicsActive();
  out << (graphics ? "graphic screen" : "screen") << " at " << now() << " ms (reverse video in [ ]"
      << (graphics ? ", cells of pixels as #" : "") << "):\n";
  for (int r = 1; r <= c.viewRows; ++r) {
    out << (r < 10 ? " " : "") << r << " |";
    bool rev = false;
    for (int col = 1; col <= c.viewCols; ++col) {
      uint16_t cell = screenCell(r - 1, col - 1);
      // Only attribute 0x70 exactly counts as reverse; other attributes print unmarked. The
      // brackets are extra characters, so a marked row comes out wider than the screen.
      bool isRev = (cell >> 8) == 0x70;
      if (isRev != rev) {
        out << (isRev ? '[' : ']');
        rev = isRev;
      }
      unsigned char ch = cell & 0xFF;
      out << (ch >= 32 && ch < 127 ? static_cast<char>(ch)
              : ch == 0            ? (graphics ? '#' : ' ')
                                   : '?');
    }
    // Closes a run that reaches the right edge, since rev starts afresh on each row.
    if (rev) out << ']';
    out << "|\n";
  }
  return out.str();
}

bool SimMachine::graphicsOn() const {
  return pc::graphicsActive();
}

int SimMachine::pixel(int x, int y) const {
  if (!pc::graphicsActive() || x < 0 || y < 0 || x >= pc::framebufferWidth() ||
      y >= pc::framebufferHeight())
    return -1;
  return static_cast<int>(pc::getpixel(x, y));
}

bool SimMachine::writePng(const std::string& path) const {
  std::string error;
  bool ok = pc::writeScreenshot(path, &error);
  if (!ok) ADD_FAILURE() << "cannot write " << path << ": " << error;
  return ok;
}

std::string SimMachine::differenceFromPng(const std::string& referencePath) const {
  auto reference = readPng(referencePath);
  // An unreadable reference returns text, so a comparison with "" fails rather than passes.
  if (!reference) return "cannot read the reference picture " + referencePath;
  return pictureDifference(pc::screenImage(), *reference);
}

bool SimMachine::fileExists(const std::string& name) const {
  return std::filesystem::exists(path(name));
}

// A file that cannot be opened reads as "", the same as an empty one; fileExists() tells them
// apart.
std::string SimMachine::readFile(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void SimMachine::writeFile(const std::string& name, const std::string& content) const {
  std::ofstream out(path(name), std::ios::binary);
  out << content;
}
