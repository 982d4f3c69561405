// The bytes terminals send, and the keys of the field computer they become.
#include "platform/front/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/keyboard.h"

namespace {

using pc::DosKey;
using pc::KeyDecoder;

DosKey ext(int scan) {
  return {true, scan};
}
DosKey byte(int code) {
  return {false, code};
}

std::vector<DosKey> decodeAtOnce(const std::string& bytes) {
  KeyDecoder d;
  std::vector<DosKey> out;
  d.feed(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
         out);
  d.expire(1000, out);
  return out;
}

// The same bytes, one read per byte, 1 ms apart (a slow link).
std::vector<DosKey> decodeByteByByte(const std::string& bytes) {
  KeyDecoder d;
  std::vector<DosKey> out;
  int64_t t = 0;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    d.feed(&b, 1, t++, out);
  }
  d.expire(t + 1000, out);
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<DosKey> keys;
};

std::string printable(const std::string& s) {
  std::string r;
  for (unsigned char c : s)
    r += c == 0x1B              ? std::string("ESC ")
         : c < 0x20 || c > 0x7E ? "\\x" + std::to_string(c) + " "
                                : std::string(1, c);
  return r;
}

const std::vector<Case>& cases() {
  using namespace pc::key;
  static const std::vector<Case> all = {
      // Function keys: xterm/tmux/screen (SS3), VT220 and rxvt (CSI n ~), the Linux console (CSI [
      // X).
      {"F1", "\x1bOP", {ext(F1)}},
      {"F1", "\x1b[11~", {ext(F1)}},
      {"F1", "\x1b[[A", {ext(F1)}},
      {"F2", "\x1bOQ", {ext(F2)}},
      {"F2", "\x1b[12~", {ext(F2)}},
      {"F2", "\x1b[[B", {ext(F2)}},
      {"F3", "\x1bOR", {ext(F3)}},
      {"F3", "\x1b[13~", {ext(F3)}},
      {"F3", "\x1b[[C", {ext(F3)}},
      {"F4", "\x1bOS", {ext(F4)}},
      {"F4", "\x1b[14~", {ext(F4)}},
      {"F4", "\x1b[[D", {ext(F4)}},
      {"F5", "\x1b[15~", {ext(F5)}},
      {"F5", "\x1b[[E", {ext(F5)}},
      {"F6", "\x1b[17~", {ext(F6)}},
      {"F9", "\x1b[20~", {ext(F9)}},
      {"F10", "\x1b[21~", {ext(F10)}},
      {"F12", "\x1b[24~", {ext(pc::kScanF12)}},
      // Arrows in normal and application cursor mode, Del.
      {"Up", "\x1b[A", {ext(Up)}},
      {"Up", "\x1bOA", {ext(Up)}},
      {"Down", "\x1b[B", {ext(Down)}},
      {"Down", "\x1bOB", {ext(Down)}},
      {"Right", "\x1b[C", {ext(Right)}},
      {"Right", "\x1bOC", {ext(Right)}},
      {"Left", "\x1b[D", {ext(Left)}},
      {"Left", "\x1bOD", {ext(Left)}},
      {"Del", "\x1b[3~", {ext(Del)}},
      // The cursor block, in the forms of xterm, VT220, rxvt and the Linux console; Shift
      // changes nothing.
      {"Home", "\x1b[H", {ext(Home)}},
      {"Home", "\x1bOH", {ext(Home)}},
      {"Home", "\x1b[1~", {ext(Home)}},
      {"Home (rxvt)", "\x1b[7~", {ext(Home)}},
      {"End", "\x1b[F", {ext(End)}},
      {"End", "\x1bOF", {ext(End)}},
      {"End", "\x1b[4~", {ext(End)}},
      {"End (rxvt)", "\x1b[8~", {ext(End)}},
      {"Insert", "\x1b[2~", {ext(Ins)}},
      {"PgUp", "\x1b[5~", {ext(PgUp)}},
      {"PgDn", "\x1b[6~", {ext(PgDn)}},
      {"Shift+Up", "\x1b[1;2A", {ext(Up)}},
      {"Shift+Left (rxvt)", "\x1b[d", {ext(Left)}},
      {"Shift+PgDn", "\x1b[6;2~", {ext(PgDn)}},
      {"Shift+Insert (rxvt)", "\x1b[2$", {ext(Ins)}},
      {"Shift+End", "\x1b[1;2F", {ext(End)}},
      // The application keypad: 12.5, then the signs.
      {"keypad 12.5", "\x1bOq\x1bOr\x1bOn\x1bOu", {byte('1'), byte('2'), byte('.'), byte('5')}},
      {"keypad signs",
       "\x1bOm\x1bOk\x1bOj\x1bOo\x1bOl",
       {byte('-'), byte('+'), byte('*'), byte('/'), byte(',')}},
      // Esc then a digit, or Alt with a digit: F1 to F10.
      {"Esc 1",
       "\x1b"
       "1",
       {ext(F1)}},
      {"Esc 5",
       "\x1b"
       "5",
       {ext(F5)}},
      {"Esc 9",
       "\x1b"
       "9",
       {ext(F9)}},
      {"Esc 0",
       "\x1b"
       "0",
       {ext(F10)}},
      {"Esc Esc 2",
       "\x1b\x1b"
       "2",
       {byte(Esc), ext(F2)}},
      // One Return, however the terminal ends it.
      {"CR LF", "\r\n", {byte(Enter)}},
      {"CR NUL", std::string("\r\0", 2), {byte(Enter)}},
      {"two CR LF", "\r\n\r\n", {byte(Enter), byte(Enter)}},
      {"two CR", "\r\r", {byte(Enter), byte(Enter)}},
      {"two LF", "\n\n", {byte(Enter), byte(Enter)}},
      {"CR LF then text", "\r\nab", {byte(Enter), byte('a'), byte('b')}},
      // Plain keys.
      {"Enter", "\r", {byte(Enter)}},
      {"Enter", "\n", {byte(Enter)}},
      {"keypad Enter", "\x1bOM", {byte(Enter)}},
      {"Backspace", "\x08", {byte(Backspace)}},
      {"Backspace", "\x7f", {byte(Backspace)}},
      {"Ctrl+C, Ctrl+Z", "\x03\x1a", {byte(3), byte(26)}},
      {"text", "aZ 9~", {byte('a'), byte('Z'), byte(' '), byte('9'), byte('~')}},
      // The two combinations the logger knows, as xterm, tmux, rxvt and meta-prefix terminals send
      // them.
      {"Ctrl+F5", "\x1b[15;5~", {ext(CtrlF5)}},
      {"Ctrl+F5 (rxvt)", "\x1b[15^", {ext(CtrlF5)}},
      {"Alt+F1", "\x1b[1;3P", {ext(AltF1)}},
      {"Alt+F1", "\x1b\x1bOP", {ext(AltF1)}},
      {"Alt+F1", "\x1b\x1b[11~", {ext(AltF1)}},
      {"Alt+F1", "\x1b[11;3~", {ext(AltF1)}},
      {"Alt+F1", "\x1bO3P", {ext(AltF1)}},
      {"Alt+F1", "\x1b\x1b[[A", {ext(AltF1)}},
      // Dropped whole: keys and combinations the field computer lacks, reports, UTF-8.
      {"Ctrl+Up", "\x1b[1;5A", {}},
      {"Shift+F1", "\x1b[1;2P", {}},
      {"F11", "\x1b[23~", {}},
      {"Ctrl+Home", "\x1b[1;5H", {}},
      {"Ctrl+Left (rxvt)", "\x1bOd", {}},
      {"Ctrl+F1", "\x1b[1;5P", {}},
      {"Alt+a",
       "\x1b"
       "a",
       {}},
      {"Alt+Backspace", "\x1b\x7f", {}},
      {"SGR mouse", "\x1b[<0;10;5M", {}},
      {"X10 mouse", "\x1b[M !!", {}},
      {"urxvt mouse", "\x1b[32;10;5M", {}},
      {"device attributes", "\x1b[?1;2c", {}},
      {"mode report", "\x1b[?1036;2$y", {}},
      {"mode report then key", "\x1b[?1036;1$yy", {byte('y')}},
      {"not a mode report", "\x1b[?1036$$y", {}},
      {"paste start", "\x1b[200~", {}},
      {"NUL", std::string(1, '\0'), {}},
      {"UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {}},
      {"Alt+UTF-8", "\x1b\xc3\xa9", {}},
      {"Latin-1", "\xe9", {}},
      // Sequences among keys leave the keys around them alone.
      {"mixed", "a\x1b[Ab", {byte('a'), ext(Up), byte('b')}},
      {"mouse then key", "\x1b[<0;10;5Mx", {byte('x')}},
      {"X10 mouse then key", "\x1b[M\x20\x41\x42q", {byte('q')}},
      {"UTF-8 then key", "\xc3\xa9x", {byte('x')}},
      {"cut short by a key", "\x1b[1\rz", {byte(Enter), byte('z')}},
      {"two Esc", "\x1b\x1b", {byte(Esc), byte(Esc)}},
      {"Esc then F1", "\x1b\x1b\x1bOP", {byte(Esc), ext(AltF1)}},
  };
  return all;
}

TEST(KeyDecoder, TerminalSequencesBecomeDosKeys) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.what) + ": " + printable(c.bytes));
    EXPECT_EQ(decodeAtOnce(c.bytes), c.keys);
    EXPECT_EQ(decodeByteByByte(c.bytes), c.keys);
  }
}

// The terminal's answers about its modes come among the keys: told apart,
// never taken for keys, whole or in pieces.
TEST(KeyDecoder, ModeReportsAreToldApartFromKeys) {
  const std::string bytes = "a\x1b[?1036;2$y\x1b[?2004;0$yb\x1b[?1;2$y\x1b[5;1$y";
  for (bool byByte : {false, true}) {
    SCOPED_TRACE(byByte);
    KeyDecoder d;
    std::vector<DosKey> out;
    for (size_t i = 0; i < bytes.size(); i += byByte ? 1 : bytes.size())
      d.feed(reinterpret_cast<const unsigned char*>(bytes.data()) + i,
             byByte ? 1 : static_cast<int>(bytes.size()), static_cast<int64_t>(i), out);
    EXPECT_EQ(out, (std::vector<DosKey>{byte('a'), byte('b')}));
    EXPECT_EQ(d.takeModeReports(),
              (std::vector<pc::ModeReport>{{1036, 2}, {2004, 0}, {1, 2}}));  // ANSI modes: not ours
    EXPECT_TRUE(d.takeModeReports().empty());
  }
}

TEST(KeyDecoder, LoneEscIsTheEscKeyAfterItsWait) {
  KeyDecoder d;
  std::vector<DosKey> out;
  const unsigned char esc = 0x1B;
  d.feed(&esc, 1, 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.deadlineMs(), 1000 + KeyDecoder::kEscDigitWaitMs);
  d.expire(1000 + KeyDecoder::kEscDigitWaitMs - 1, out);
  EXPECT_TRUE(out.empty());
  d.expire(1000 + KeyDecoder::kEscDigitWaitMs, out);
  EXPECT_EQ(out, std::vector<DosKey>{byte(pc::key::Esc)});
  EXPECT_EQ(d.deadlineMs(), -1);
}

// An operator types Esc, then a digit: a function key while the digit comes
// within the wait, the Esc key and the digit after it.
TEST(KeyDecoder, EscThenADigitTypedAfterItIsAFunctionKey) {
  struct Typed {
    int64_t digitAtMs;
    std::vector<DosKey> keys;
  };
  const std::vector<Typed> cases = {
      {KeyDecoder::kEscWaitMs + 100, {ext(pc::key::F3)}},
      {KeyDecoder::kEscDigitWaitMs - 1, {ext(pc::key::F3)}},
      {KeyDecoder::kEscDigitWaitMs, {byte(pc::key::Esc), byte('3')}},
  };
  for (const Typed& t : cases) {
    SCOPED_TRACE(t.digitAtMs);
    KeyDecoder d;
    std::vector<DosKey> out;
    const unsigned char esc = 0x1B, digit = '3';
    d.feed(&esc, 1, 0, out);
    EXPECT_EQ(d.deadlineMs(), KeyDecoder::kEscDigitWaitMs);
    d.expire(t.digitAtMs - 1, out);
    EXPECT_TRUE(out.empty());
    d.feed(&digit, 1, t.digitAtMs, out);
    d.expire(t.digitAtMs + 1000, out);
    EXPECT_EQ(out, t.keys);
  }
}

TEST(KeyDecoder, EscFollowedLateIsEscThenTheKeys) {
  KeyDecoder d;
  std::vector<DosKey> out;
  const unsigned char esc = 0x1B, rest[] = {'x'};
  d.feed(&esc, 1, 0, out);
  d.feed(rest, 1, KeyDecoder::kEscWaitMs + 10, out);  // the wake-up came late
  EXPECT_EQ(out, (std::vector<DosKey>{byte(pc::key::Esc), byte('x')}));
  // Esc, then Up a moment later.
  out.clear();
  const unsigned char up[] = {0x1B, '[', 'A'};
  d.feed(&esc, 1, 1000, out);
  d.feed(up, 3, 1000 + KeyDecoder::kEscWaitMs + 100, out);
  EXPECT_EQ(out, (std::vector<DosKey>{byte(pc::key::Esc), ext(pc::key::Up)}));
}

TEST(KeyDecoder, NothingPendingMeansNoDeadline) {
  KeyDecoder d;
  std::vector<DosKey> out;
  const unsigned char text[] = {'a', 0x1B, '[', 'A'};
  d.feed(text, 4, 0, out);
  EXPECT_EQ(d.deadlineMs(), -1);
  const unsigned char partial[] = {0x1B, '[', '1', '5'};
  d.feed(partial, 4, 5, out);
  EXPECT_EQ(d.deadlineMs(), 5 + KeyDecoder::kEscWaitMs);
  d.expire(1000, out);  // an unfinished sequence is dropped, not delivered
  EXPECT_EQ(out, (std::vector<DosKey>{byte('a'), ext(pc::key::Up)}));
}

}  // namespace
