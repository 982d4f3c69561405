// Turns the bytes a terminal sends into the keys of the field computer's
// keyboard. It knows the sequences of xterm-like terminals, tmux and screen,
// rxvt and the Linux console. A sequence it does not know is dropped whole,
// never passed on as stray characters; so are Alt+letter and UTF-8 input,
// which the field computer's keyboard cannot produce.
//
// Desktop terminals keep some function keys for themselves (F1 help, F10
// menu, F11 full screen), so Esc then a digit, or Alt with a digit, is a
// function key, as in terminal file managers: 1 to 9 are F1 to F9, 0 is F10.
// A Return sent as CR LF or CR NUL (new-line mode, serial and telnet
// clients) is one Enter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A key as the keyboard delivers it: a byte code, or an extended key (read
// by the program as 0 followed by its scan code).
struct DosKey {
  bool extended = false;
  int code = 0;
  bool operator==(const DosKey&) const = default;
};

// The scan code of F12, which the front ends keep for themselves.
constexpr int kScanF12 = 134;

// A terminal's answer to a question about one of its modes (DECRQM, "CSI ?
// mode ; value $ y"): value 1 set, 2 reset, 3 set for good, 4 reset for
// good, 0 a mode it does not know.
struct ModeReport {
  int mode = 0, value = 0;
  bool operator==(const ModeReport&) const = default;
};

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence; bytes that come later
  // are keys of their own.
  static constexpr int64_t kEscWaitMs = 50;
  // How long a lone Esc waits for a digit typed after it (Esc 5 is F5)
  // before it counts as the Esc key.
  static constexpr int64_t kEscDigitWaitMs = 500;

  // Bytes that arrived at nowMs (ms, any monotonic clock); decoded keys are appended to out.
  void feed(const unsigned char* bytes, int n, int64_t nowMs, std::vector<DosKey>& out);
  // When the pending bytes must be settled by expire(), or -1 when nothing is pending.
  int64_t deadlineMs() const;
  // Settles the pending bytes once their deadline has passed: a lone Esc
  // becomes the Esc key, an unfinished sequence is dropped.
  void expire(int64_t nowMs, std::vector<DosKey>& out);
  // The mode reports among the bytes fed since the last call (never keys).
  std::vector<ModeReport> takeModeReports();

 private:
  enum class State { Ground, Esc, EscEsc, Csi, CsiBracket, Ss3, Mouse, Utf8 };
  void step(unsigned char b, std::vector<DosKey>& out);
  void ground(unsigned char b, std::vector<DosKey>& out);
  void startSequence(State s, bool alt);
  void finishCsi(unsigned char final, std::vector<DosKey>& out);
  void finishSs3(unsigned char final, std::vector<DosKey>& out);

  State state_ = State::Ground;
  int64_t nowMs_ = 0;      // when the bytes being stepped came
  int64_t escMs_ = 0;      // when the Esc that opened the pending bytes came
  bool afterCr_ = false;   // the last byte was a CR: an LF or NUL now is part of it
  bool alt_ = false;       // the sequence came after an extra Esc (Alt held)
  bool odd_ = false;       // intermediate bytes or overlong parameters: not ours
  char intermediate_ = 0;  // a '$' after private parameters: a mode report's
  std::string params_;
  std::vector<ModeReport> reports_;
  int remaining_ = 0;  // bytes still to swallow (mouse report, UTF-8 character)
  int64_t lastByteMs_ = 0;
};

}  // namespace pc
