// The simulated machine for tests: the program runs in lockstep on virtual
// time, keys are typed like an operator types them, and the screen and the
// working directory can be looked at whenever the program waits.
//
//   SimMachine m;                 // fresh state, empty working directory
//   m.start();                    // runs the logger until it first waits
//   m.press(Key::Down);           // one key, read by the program
//   m.waitForText("Exit", 10000); // until the screen shows it, or fail
//   EXPECT_EQ(m.frameRow(5), ...);
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/virtual_backend.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"

namespace Key {
// Extended keys are scan codes with this flag; plain keys are their byte codes.
constexpr int kExt = 0x100;
constexpr int F1 = kExt | 59, F2 = kExt | 60, F3 = kExt | 61, F4 = kExt | 62, F5 = kExt | 63;
constexpr int Up = kExt | 72, Left = kExt | 75, Right = kExt | 77, Down = kExt | 80;
constexpr int Del = kExt | 83, CtrlF5 = kExt | 98, AltF1 = kExt | 104;
constexpr int Enter = 13, Esc = 27, Backspace = 8;
}  // namespace Key

class SimMachine {
 public:
  // Virtual local time at power-on; the default is 2026-03-05 09:40:00.
  explicit SimMachine(int64_t localWallStartMs = defaultStart());
  // The program on the test's own thread (a fuzz target's speed); the same
  // lockstep as on a thread of its own.
  explicit SimMachine(pc::ProgramRuns runs, int64_t localWallStartMs = defaultStart());
  ~SimMachine();
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  static int64_t defaultStart();
  static int64_t localMs(int year, int month, int day, int hour, int minute, int second);

  // Back to power-on, as a new machine: the program stopped, time 0, state
  // and ports reset, the working directory emptied.
  void reset();

  // Runs the logger (or any function, as the program) until it first waits.
  void start();
  void start(std::function<void()> program);

  // Keys. press() waits until the program has read the key.
  void press(int key, int64_t limitMs = 10000);
  void press(int key, int times);
  void type(const std::string& text);
  void queueKey(int key);  // puts the key in without waiting for it to be read

  // Runs the program until cond() holds; fails the test (with a dump of the
  // screen) when limitMs of virtual time pass first. Returns whether it held.
  bool waitUntil(const std::function<bool()>& cond, int64_t limitMs, const std::string& what);
  bool waitForText(const std::string& text, int64_t limitMs = 10000);
  bool waitForRow(int screenRow, const std::string& text, int64_t limitMs = 10000);
  bool waitForFrameRow(int frameRow, const std::string& text, int64_t limitMs = 10000);
  bool waitForEnd(int64_t limitMs = 10000);
  // Lets the program run for ms of virtual time.
  void advance(int64_t ms);

  bool ended() const;
  int64_t now() const;

  // The screen. Rows and columns are 1-based screen positions. In graphics
  // mode the text is read back from the framebuffer: a cell that holds
  // exactly a glyph reads as its character (and attribute), any other as 0.
  std::string row(int screenRow) const;      // the visible width of the row
  std::string frameRow(int frameRow) const;  // the 24 columns of the menu frame on that row
  std::string frameText(int frameRow, int frameCol, int len) const;
  char charAt(int screenRow, int screenCol) const;
  int attrAt(int screenRow, int screenCol) const;
  int frameAttr(int frameRow, int frameCol) const;
  bool showsText(const std::string& text) const;
  std::string dump() const;  // the whole visible screen, with reverse video marked
  unsigned long bells() const;

  // Graphics mode: pixels are colours of the mode (0 the background, -1 off
  // the framebuffer or in text mode), x and y from 0.
  bool graphicsOn() const;
  int pixel(int x, int y) const;
  // The visible screen as a PNG, as the screenshot key writes it.
  bool writePng(const std::string& path) const;
  // "" when the visible screen is pixel for pixel the reference PNG, else what differs.
  std::string differenceFromPng(const std::string& referencePath) const;

  // Files in the working directory.
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool fileExists(const std::string& name) const;
  std::string readFile(const std::string& name) const;
  void writeFile(const std::string& name, const std::string& content) const;

  // Serial ports: the machine owns the endpoint; the pointer stays valid.
  template <class T>
  T* attach(int port, std::unique_ptr<T> endpoint) {
    T* raw = endpoint.get();
    pc::bindPort(port, std::move(endpoint));
    return raw;
  }

  // Every sync to the disk the program asked for, in order.
  const std::vector<pc::SyncSeen>& syncs() const { return syncs_; }

  pc::VirtualBackend& backend() { return *backend_; }

 private:
  void resumeOnce();
  void powerOn();
  std::unique_ptr<pc::VirtualBackend> backend_;
  std::string dir_;
  bool ownDir_ = false;  // made for this machine, and removed with it
  std::vector<pc::SyncSeen> syncs_;
};

// Text of one screen row of cells as code page 437 bytes (0-based row, columns);
// in graphics mode read back from the framebuffer, 0 for a cell that is no glyph.
std::string screenText(int row0, int col0, int len);
// A cell (character, attribute) of the text screen or, in graphics mode, as
// read back from the framebuffer.
uint16_t screenCell(int row0, int col0);
