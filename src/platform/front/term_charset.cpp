#include "platform/front/term_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/machine/cp437.h"

namespace pc {

namespace {

// The nearest of what an 8-bit terminal has, for each code page 437
// character beyond ASCII, in order of preference after the character
// itself: the line-drawing set's characters by their VT100 names (the
// first the terminal has), a character of Latin-1 (where the locale's set
// has it), and one of ASCII, which every terminal has. Double lines are the
// single ones of the line-drawing set; shades its checkerboard.
struct Nearest {
  unsigned char code;
  const char* lineDrawing;  // VT100 names, best first
  char32_t latin1;          // 0: none
  char ascii;
};

// clang-format off
constexpr Nearest kNearest[] = {
    {0x01, "", 0, 'o'},         {0x02, "", 0, 'o'},         {0x03, "", 0, '*'},  // smileys, heart
    {0x04, "`", 0, '*'},        {0x05, "", 0, '*'},         {0x06, "", 0, '*'},  // diamond, club, spade
    {0x07, "~", U'\u00B7', 'o'},     {0x08, "0a", 0, '#'},       {0x09, "", U'\u00B0', 'o'},
    {0x0A, "0a", 0, '#'},       {0x0B, "", 0, 'o'},         {0x0C, "", 0, '+'},
    {0x0D, "", 0, 'd'},         {0x0E, "", 0, 'd'},         {0x0F, "", U'\u00A4', '*'},
    {0x10, "+", 0, '>'},        {0x11, ",", 0, '<'},        {0x12, "", 0, '|'},  // triangles, up-down
    {0x13, "", 0, '!'},         {0x14, "", U'\u00B6', 'P'},      {0x15, "", U'\u00A7', 'S'},
    {0x16, "", 0, '='},         {0x17, "", 0, '|'},         {0x18, "-", 0, '^'},  // bar, arrows
    {0x19, ".", 0, 'v'},        {0x1A, "+", 0, '>'},        {0x1B, ",", 0, '<'},
    {0x1C, "m", U'\u00AC', 'L'},     {0x1D, "", 0, '-'},         {0x1E, "-", 0, '^'},
    {0x1F, ".", 0, 'v'},        {0x7F, "", 0, '^'},         // house
    {0x80, "", 0, 'C'},  {0x81, "", 0, 'u'},  {0x82, "", 0, 'e'},  {0x83, "", 0, 'a'},
    {0x84, "", 0, 'a'},  {0x85, "", 0, 'a'},  {0x86, "", 0, 'a'},  {0x87, "", 0, 'c'},
    {0x88, "", 0, 'e'},  {0x89, "", 0, 'e'},  {0x8A, "", 0, 'e'},  {0x8B, "", 0, 'i'},
    {0x8C, "", 0, 'i'},  {0x8D, "", 0, 'i'},  {0x8E, "", 0, 'A'},  {0x8F, "", 0, 'A'},
    {0x90, "", 0, 'E'},  {0x91, "", 0, 'a'},  {0x92, "", 0, 'A'},  {0x93, "", 0, 'o'},
    {0x94, "", 0, 'o'},  {0x95, "", 0, 'o'},  {0x96, "", 0, 'u'},  {0x97, "", 0, 'u'},
    {0x98, "", 0, 'y'},  {0x99, "", 0, 'O'},  {0x9A, "", 0, 'U'},  {0x9B, "", 0, 'c'},
    {0x9C, "}", 0, 'L'},  {0x9D, "", 0, 'Y'},  {0x9E, "", 0, 'P'},  {0x9F, "", 0, 'f'},
    {0xA0, "", 0, 'a'},  {0xA1, "", 0, 'i'},  {0xA2, "", 0, 'o'},  {0xA3, "", 0, 'u'},
    {0xA4, "", 0, 'n'},  {0xA5, "", 0, 'N'},  {0xA6, "", 0, 'a'},  {0xA7, "", 0, 'o'},
    {0xA8, "", 0, '?'},  {0xA9, "", U'\u00AC', '-'},  {0xAA, "", 0, '-'},  {0xAB, "", 0, '%'},
    {0xAC, "", 0, '%'},  {0xAD, "", 0, '!'},  {0xAE, "", 0, '<'},  {0xAF, "", 0, '>'},
    {0xB0, "ah", 0, ':'},  {0xB1, "a", 0, '#'},  {0xB2, "0a", 0, '#'},  // shades
    {0xB3, "x", 0, '|'},  {0xB4, "u", 0, '+'},  {0xB5, "u", 0, '+'},  {0xB6, "u", 0, '+'},
    {0xB7, "k", 0, '+'},  {0xB8, "k", 0, '+'},  {0xB9, "u", 0, '+'},  {0xBA, "x", 0, '|'},
    {0xBB, "k", 0, '+'},  {0xBC, "j", 0, '+'},  {0xBD, "j", 0, '+'},  {0xBE, "j", 0, '+'},
    {0xBF, "k", 0, '+'},  {0xC0, "m", 0, '+'},  {0xC1, "v", 0, '+'},  {0xC2, "w", 0, '+'},
    {0xC3, "t", 0, '+'},  {0xC4, "q", 0, '-'},  {0xC5, "n", 0, '+'},  {0xC6, "t", 0, '+'},
    {0xC7, "t", 0, '+'},  {0xC8, "m", 0, '+'},  {0xC9, "l", 0, '+'},  {0xCA, "v", 0, '+'},
    {0xCB, "w", 0, '+'},  {0xCC, "t", 0, '+'},  {0xCD, "q", 0, '='},  {0xCE, "n", 0, '+'},
    {0xCF, "v", 0, '+'},  {0xD0, "v", 0, '+'},  {0xD1, "w", 0, '+'},  {0xD2, "w", 0, '+'},
    {0xD3, "m", 0, '+'},  {0xD4, "m", 0, '+'},  {0xD5, "l", 0, '+'},  {0xD6, "l", 0, '+'},
    {0xD7, "n", 0, '+'},  {0xD8, "n", 0, '+'},  {0xD9, "j", 0, '+'},  {0xDA, "l", 0, '+'},
    {0xDB, "0a", 0, '#'},  {0xDC, "0a", 0, '#'},  {0xDD, "0a", 0, '#'},  {0xDE, "0a", 0, '#'},
    {0xDF, "0a", 0, '#'},  // blocks
    {0xE0, "", 0, 'a'},  {0xE1, "", 0, 'B'},  {0xE2, "", 0, 'r'},  {0xE3, "{", 0, 'n'},
    {0xE4, "", 0, 'E'},  {0xE5, "", 0, 'o'},  {0xE6, "", 0, 'u'},  {0xE7, "", 0, 't'},
    {0xE8, "", U'\u00D8', 'O'},  {0xE9, "", 0, 'O'},  {0xEA, "", 0, 'O'},  {0xEB, "", U'\u00F0', 'd'},
    {0xEC, "", 0, '8'},  {0xED, "", U'\u00F8', 'o'},  {0xEE, "", 0, 'e'},  {0xEF, "", 0, 'n'},
    {0xF0, "", 0, '='},  {0xF1, "g", 0, '+'},  {0xF2, "z", 0, '>'},  {0xF3, "y", 0, '<'},
    {0xF4, "", 0, '|'},  {0xF5, "", 0, '|'},  {0xF6, "", 0, '/'},  {0xF7, "", 0, '~'},
    {0xF8, "f", 0, 'o'},  {0xF9, "~", U'\u00B7', '.'},  {0xFA, "~", 0, '.'},  {0xFB, "", 0, 'v'},
    {0xFC, "", 0, 'n'},  {0xFD, "", 0, '2'},  {0xFE, "0a", 0, '#'},
};
// clang-format on

// The braille dot of column dx (0, 1) and row dy (0 .. 3) of a character
// (as screen_picture.cpp lights them): rows and columns of dots.
constexpr uint8_t kRow[4] = {0x09, 0x12, 0x24, 0xC0};
constexpr uint8_t kLeft = 0x47, kRight = 0xB8;

// The characters that may stand for a braille pattern, each with the
// patterns of dots it looks like, the line-drawing set's first (its scan
// lines draw a curve at the height of its dots), then those of ASCII and
// Latin-1. A pattern is drawn as the character nearest to it, the first
// on a tie; a pattern with dots is never a blank.
struct Shape {
  char lineDrawing;  // a VT100 name, or 0
  char32_t ch;       // else this character
  std::initializer_list<uint8_t> dots;
};
const Shape kShapes[] = {
    {'o', 0, {kRow[0], 0x01, 0x08}},  // scan line 1, the top
    {'p', 0, {kRow[1], 0x02, 0x10}},  // scan line 3
    {'r', 0, {kRow[2], 0x04, 0x20}},  // scan line 7
    {'s', 0, {kRow[3], 0x40, 0x80}},  // scan line 9, the bottom
    {'q', 0, {kRow[1] | kRow[2]}},    // the horizontal line, in the middle
    {'x', 0, {kLeft, kRight, 0x07, 0x46, 0x38, 0xB0}},
    {'a', 0, {0x95, 0x6A}},  // checkerboard
    {'0', 0, {0xFF}},        // solid block
    {0, U'.', {0x40, 0x80}},
    {0, U'\'', {0x01, 0x08, 0x03, 0x18}},
    {0, U'-', {kRow[1], kRow[2], 0x02, 0x10, 0x04, 0x20, kRow[1] | kRow[2]}},
    {0, U'_', {kRow[3]}},
    {0, U'\u00AF', {kRow[0]}},
    {0, U'|', {kLeft, kRight, 0x06, 0x30, 0x44, 0xA0, 0x07, 0x46, 0x38, 0xB0}},
    {0, U'/', {0x5C, 0x14, 0x54, 0x1C}},
    {0, U'\\', {0xA3, 0x22, 0xA2, 0x23}},
    {0, U':', {0x05, 0x42, 0x41, 0x28, 0x90, 0x88}},
    {0, U'=', {kRow[0] | kRow[2], kRow[1] | kRow[3]}},
    {0, U'"', {0x1B}},
    {0, U'#', {0xFF}},
};

bool printableByte(unsigned char b) {
  return (b >= 0x20 && b <= 0x7E) || b >= 0xA0;
}

// The one byte a character is in a character set, where it is one that
// the terminal shows; -1 otherwise.
class SingleBytes {
 public:
  explicit SingleBytes(const std::string& codeset) : cd_(iconv_open(codeset.c_str(), "UTF-32LE")) {}
  ~SingleBytes() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  SingleBytes(const SingleBytes&) = delete;
  SingleBytes& operator=(const SingleBytes&) = delete;

  int byteOf(char32_t ch) const {
    if (ch >= 0x20 && ch <= 0x7E) return static_cast<int>(ch);
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return -1;  // a set iconv does not know: ASCII
    char in[4] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8 & 0xFF),
                  static_cast<char>(ch >> 16 & 0xFF), static_cast<char>(ch >> 24 & 0xFF)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return -1;
    if (outp - out != 1) return -1;  // a multibyte set's sequence, or a shift state
    const auto b = static_cast<unsigned char>(out[0]);
    return printableByte(b) ? b : -1;
  }

 private:
  iconv_t cd_;
};

// What the terminal is sent in its line-drawing set for each VT100 name (0:
// it has none, or only as a byte it would take for a control).
struct LineDrawing {
  char32_t sent[128] = {};
  explicit LineDrawing(const std::string& acsc) {
    for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
      const auto name = static_cast<unsigned char>(acsc[i]);
      const auto value = static_cast<unsigned char>(acsc[i + 1]);
      if (name < 128 && printableByte(value)) sent[name] = value;
    }
  }
  char32_t operator[](char name) const { return sent[static_cast<unsigned char>(name) & 127]; }
};

}  // namespace

TermCharset::TermCharset(const std::string& codeset, const std::string& acsc) {
  utf8_ = codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
  if (utf8_) return;
  const SingleBytes set(codeset);
  const LineDrawing lines(acsc);
  auto own = [&](char32_t ch) -> int { return set.byteOf(ch); };

  // Latin-1's characters as themselves where the set has them; code page
  // 437's by the table.
  for (char32_t ch = 0xA0; ch <= 0xFF; ++ch)
    if (const int b = own(ch); b >= 0) glyphs_[ch] = {static_cast<char32_t>(b), false};
  glyphs_[cp437ToUnicode(0)] = glyphs_[cp437ToUnicode(0xFF)] = {U' ', false};
  for (const Nearest& n : kNearest) {
    const char32_t ch = cp437ToUnicode(n.code);
    TermGlyph g{static_cast<char32_t>(n.ascii), false};
    if (const int b = own(ch); b >= 0) {
      g = {static_cast<char32_t>(b), false};
    } else {
      bool found = false;
      for (const char* name = n.lineDrawing; *name && !found; ++name)
        if (const char32_t sent = lines[*name]) g = {sent, true}, found = true;
      if (!found && n.latin1)
        if (const int b = own(n.latin1); b >= 0) g = {static_cast<char32_t>(b), false};
    }
    glyphs_[ch] = g;
  }

  braille_[0] = {U' ', false};
  for (int dots = 1; dots < 256; ++dots) {
    int best = 99;
    for (const Shape& s : kShapes) {
      TermGlyph g;
      if (s.lineDrawing) {
        if (!lines[s.lineDrawing]) continue;
        g = {lines[s.lineDrawing], true};
      } else {
        const int b = own(s.ch);
        if (b < 0) continue;
        g = {static_cast<char32_t>(b), false};
      }
      for (uint8_t shape : s.dots) {
        const int distance = std::popcount(static_cast<unsigned>(dots ^ shape));
        if (distance < best) best = distance, braille_[dots] = g;
      }
    }
  }
}

TermGlyph TermCharset::glyph(char32_t ch) const {
  if (utf8_ || (ch >= 0x20 && ch <= 0x7E)) return {ch, false};
  if (ch >= 0x2800 && ch <= 0x28FF) return braille_[ch - 0x2800];
  const auto it = glyphs_.find(ch);
  return it != glyphs_.end() ? it->second : TermGlyph{U'?', false};
}

void TermCharset::append(std::string& out, const TermGlyph& g) const {
  if (utf8_)
    out += pc::utf8(g.ch);
  else
    out += static_cast<char>(g.ch);
}

std::string localeCodeset() {
  const char* cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace pc
