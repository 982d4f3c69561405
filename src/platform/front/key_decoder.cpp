#include "platform/front/key_decoder.h"

#include "platform/machine/keyboard.h"

namespace pc {

namespace {
constexpr unsigned char ESC = 0x1B;

// Keys of the terminal, before they become DOS keys.
enum class Named {
  None,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Enter
};

// Modifier bits as xterm encodes them (parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

Named functionKey(int n) {
  return static_cast<Named>(static_cast<int>(Named::F1) + n - 1);
}

// The number in "ESC [ n ~" (VT220 style, used by xterm, tmux, rxvt, the Linux console).
Named tildeKey(int n) {
  if (n >= 11 && n <= 15) return functionKey(n - 10);
  if (n >= 17 && n <= 21) return functionKey(n - 11);
  if (n == 23 || n == 24) return functionKey(n - 12);
  switch (n) {
    case 1:  // VT220 Find, the Linux console's and tmux's Home
    case 7:  // rxvt
      return Named::Home;
    case 2:
      return Named::Ins;
    case 3:
      return Named::Del;
    case 4:  // VT220 Select, the Linux console's and tmux's End
    case 8:  // rxvt
      return Named::End;
    case 5:
      return Named::PgUp;
    case 6:
      return Named::PgDn;
    default:
      return Named::None;
  }
}

// The final letter of "ESC [ 1 ; m X" and "ESC O X".
Named letterKey(unsigned char c) {
  switch (c) {
    case 'A':
      return Named::Up;
    case 'B':
      return Named::Down;
    case 'C':
      return Named::Right;
    case 'D':
      return Named::Left;
    case 'H':
      return Named::Home;
    case 'F':
      return Named::End;
    case 'P':
      return Named::F1;
    case 'Q':
      return Named::F2;
    case 'R':
      return Named::F3;
    case 'S':
      return Named::F4;
    default:
      return Named::None;
  }
}

// The scan code of a key of the field computer's cursor block, or 0.
int cursorBlockScan(Named k) {
  switch (k) {
    case Named::Up:
      return key::Up;
    case Named::Down:
      return key::Down;
    case Named::Left:
      return key::Left;
    case Named::Right:
      return key::Right;
    case Named::Home:
      return key::Home;
    case Named::End:
      return key::End;
    case Named::PgUp:
      return key::PgUp;
    case Named::PgDn:
      return key::PgDn;
    case Named::Ins:
      return key::Ins;
    default:
      return 0;
  }
}

// Only the keys and combinations the field computer's programs know are
// delivered; everything else is dropped. The cursor block's keys give the
// same codes with Shift held, as the field computer's keyboard does.
void deliver(Named k, int mods, std::vector<DosKey>& out) {
  if (k == Named::None) return;
  if (const int scan = cursorBlockScan(k); scan && (mods == 0 || mods == kShift)) {
    out.push_back({true, scan});
    return;
  }
  if (mods == 0) {
    switch (k) {
      case Named::Del:
        out.push_back({true, key::Del});
        return;
      case Named::Enter:
        out.push_back({false, key::Enter});
        return;
      case Named::F11:
        return;  // the field computer has none
      case Named::F12:
        out.push_back({true, kScanF12});
        return;
      default:
        out.push_back({true, key::F1 + static_cast<int>(k) - static_cast<int>(Named::F1)});
        return;
    }
  }
  if (mods == kCtrl && k == Named::F5) out.push_back({true, key::CtrlF5});
  if (mods == kAlt && k == Named::F1) out.push_back({true, key::AltF1});
}

// Parses "a;b" (both optional) into numbers; false for anything else (SGR
// mouse "<...", private "?..." and the like).
bool parseParams(const std::string& p, int& first, int& second, bool& hasSecond) {
  first = 1;
  second = 1;
  hasSecond = false;
  int* cur = &first;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (!any) *cur = 0;
      any = true;
      *cur = *cur * 10 + (c - '0');
      if (*cur > 9999) return false;
    } else if (c == ';' && cur == &first) {
      cur = &second;
      hasSecond = true;
      any = false;
    } else {
      return false;
    }
  }
  return true;
}

int modsFromParam(int m) {
  return m >= 1 && m <= 16 ? m - 1 : -1;
}
}  // namespace

void KeyDecoder::feed(const unsigned char* bytes, int n, int64_t nowMs, std::vector<DosKey>& out) {
  // A lone Esc whose wait ran out is the Esc key even if the bytes behind it
  // come in the same wake-up.
  expire(nowMs, out);
  nowMs_ = nowMs;
  for (int i = 0; i < n; ++i) step(bytes[i], out);
  lastByteMs_ = nowMs;
}

int64_t KeyDecoder::deadlineMs() const {
  if (state_ == State::Ground) return -1;
  return state_ == State::Esc ? escMs_ + kEscDigitWaitMs : lastByteMs_ + kEscWaitMs;
}

void KeyDecoder::expire(int64_t nowMs, std::vector<DosKey>& out) {
  const int64_t deadline = deadlineMs();
  if (deadline < 0 || nowMs < deadline) return;
  if (state_ == State::Esc || state_ == State::EscEsc) out.push_back({false, key::Esc});
  if (state_ == State::EscEsc) out.push_back({false, key::Esc});
  state_ = State::Ground;
}

void KeyDecoder::startSequence(State s, bool alt) {
  state_ = s;
  alt_ = alt;
  odd_ = false;
  intermediate_ = 0;
  params_.clear();
}

std::vector<ModeReport> KeyDecoder::takeModeReports() {
  std::vector<ModeReport> taken;
  taken.swap(reports_);
  return taken;
}

void KeyDecoder::ground(unsigned char b, std::vector<DosKey>& out) {
  const bool afterCr = afterCr_;
  afterCr_ = b == '\r';
  if (afterCr && (b == '\n' || b == 0)) return;  // the rest of a CR LF or CR NUL Return
  if (b == ESC) {
    state_ = State::Esc;
    escMs_ = nowMs_;
  } else if (b == 0) {
    // A 0 would read as the start of an extended key.
  } else if (b == '\r' || b == '\n') {
    out.push_back({false, key::Enter});
  } else if (b == 0x7F || b == 0x08) {
    out.push_back({false, key::Backspace});
  } else if (b < 0x80) {
    out.push_back({false, b});
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::Utf8;
    remaining_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  }
  // Other bytes above 0x7F (stray continuation bytes, Latin-1) are dropped.
}

void KeyDecoder::step(unsigned char b, std::vector<DosKey>& out) {
  switch (state_) {
    case State::Ground:
      ground(b, out);
      return;
    case State::Utf8:
      if (b >= 0x80 && b <= 0xBF) {
        if (--remaining_ == 0) state_ = State::Ground;
        return;
      }
      state_ = State::Ground;
      ground(b, out);
      return;
    case State::Esc:
      if (b >= '0' && b <= '9') {
        // Esc then a digit, or Alt with a digit: a function key.
        state_ = State::Ground;
        deliver(functionKey(b == '0' ? 10 : b - '0'), 0, out);
      } else if (nowMs_ >= escMs_ + kEscWaitMs) {
        // Too late to be a sequence or Alt: the Esc key, then a key of its own.
        out.push_back({false, key::Esc});
        state_ = State::Ground;
        ground(b, out);
      } else if (b == '[') {
        startSequence(State::Csi, false);
      } else if (b == 'O') {
        startSequence(State::Ss3, false);
      } else if (b == ESC) {
        state_ = State::EscEsc;
        escMs_ = nowMs_;
      } else {
        // Alt with a key of its own: dropped, a UTF-8 character with it.
        state_ = State::Ground;
        if (b >= 0xC2 && b <= 0xF4) ground(b, out);
      }
      return;
    case State::EscEsc:
      if (b == '[')
        startSequence(State::Csi, true);
      else if (b == 'O')
        startSequence(State::Ss3, true);
      else {
        out.push_back({false, key::Esc});
        state_ = State::Esc;
        step(b, out);
      }
      return;
    case State::Mouse:
      if (--remaining_ == 0) state_ = State::Ground;
      return;
    case State::CsiBracket:
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        if (b >= 'A' && b <= 'E') deliver(functionKey(b - 'A' + 1), alt_ ? kAlt : 0, out);
        return;
      }
      state_ = State::Ground;
      step(b, out);
      return;
    case State::Csi:
    case State::Ss3:
      break;
  }

  // Inside "ESC [" or "ESC O": parameters, intermediates, then a final byte.
  if (state_ == State::Csi && b == '[' && params_.empty() && !odd_) {
    state_ = State::CsiBracket;  // the Linux console's F1-F5: ESC [ [ A .. E
  } else if (b >= 0x30 && b <= 0x3F) {
    if (params_.size() < 16 && !intermediate_)
      params_ += static_cast<char>(b);
    else
      odd_ = true;
  } else if (b == '$' && state_ == State::Csi && !params_.empty() &&
             params_.find_first_of("?;") == std::string::npos) {
    finishCsi(b, out);  // rxvt ends shifted keys with '$'
  } else if (b == '$' && state_ == State::Csi && !intermediate_) {
    intermediate_ = '$';
  } else if (b >= 0x20 && b <= 0x2F) {
    odd_ = true;
  } else if (b >= 0x40 && b <= 0x7E) {
    if (state_ == State::Csi)
      finishCsi(b, out);
    else
      finishSs3(b, out);
  } else {
    // A control byte or a high byte cuts the sequence short; the sequence is
    // dropped and the byte counts on its own.
    state_ = State::Ground;
    step(b, out);
  }
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<DosKey>& out) {
  state_ = State::Ground;
  if (final == 'M' && params_.empty() && !odd_) {
    // An X10 mouse report: three raw bytes follow.
    state_ = State::Mouse;
    remaining_ = 3;
    return;
  }
  int first, second;
  bool hasSecond;
  if (intermediate_) {
    if (final == 'y' && !odd_ && !params_.empty() && params_[0] == '?' &&
        parseParams(params_.substr(1), first, second, hasSecond) && hasSecond)
      reports_.push_back({first, second});
    return;
  }
  if (odd_ || !parseParams(params_, first, second, hasSecond)) return;
  int mods = modsFromParam(second);
  if (mods < 0) return;
  if (alt_) mods |= kAlt;
  switch (final) {
    case '~':
      deliver(tildeKey(first), mods, out);
      return;
    case '^':  // rxvt: Ctrl
    case '@':  // rxvt: Ctrl+Shift
    case '$':  // rxvt: Shift
      if (hasSecond) return;
      mods |= final == '^' ? kCtrl : final == '$' ? kShift : kCtrl | kShift;
      deliver(tildeKey(first), mods, out);
      return;
    case 'a':  // rxvt: Shift with the arrows
    case 'b':
    case 'c':
    case 'd':
      if (!params_.empty()) return;
      deliver(letterKey(static_cast<unsigned char>(final - 'a' + 'A')), mods | kShift, out);
      return;
    default:
      // "ESC [ A" or "ESC [ 1 ; m A"; a lone number other than 1 is something else.
      if (first != 1) return;
      deliver(letterKey(final), mods, out);
      return;
  }
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<DosKey>& out) {
  state_ = State::Ground;
  int first, second;
  bool hasSecond;
  if (odd_ || !parseParams(params_, first, second, hasSecond)) return;
  // "ESC O 1 ; m P" and the older "ESC O m P" both carry a modifier.
  int mods = params_.empty() ? 0 : modsFromParam(hasSecond ? second : first);
  if (mods < 0) return;
  if (alt_) mods |= kAlt;
  // The application keypad: Enter, the digits and the signs beside them.
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final == 'M') {
    deliver(Named::Enter, mods, out);
  } else if (final >= 'j' && final <= 'y') {
    if (mods == 0) out.push_back({false, kKeypad[final - 'j']});
  } else if (final == 'X') {
    if (mods == 0) out.push_back({false, '='});  // the VT100 keypad's =
  } else {
    deliver(letterKey(final), mods, out);
  }
}

}  // namespace pc
