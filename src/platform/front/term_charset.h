// The characters of the screen's picture in the terminal's own character
// set. In a UTF-8 locale every character is itself. In any other the
// terminal takes one byte a character: those of the locale's set (Latin-1,
// ASCII, ...) and those of the terminal's line-drawing set (terminfo's
// acsc, drawn between smacs and rmacs). A code page 437 character that
// neither has becomes the nearest they have, from one table; a braille
// pattern of the graphic screen becomes the character whose shape is
// nearest its dots (the line-drawing set's scan lines for a curve). No
// character is ever sent as a byte the terminal takes for a control
// (0x00-0x1F, 0x7F, and 0x80-0x9F, the C1 controls of an 8-bit terminal).
#pragma once
#include <string>
#include <unordered_map>

namespace pc {

// A character as the terminal is sent it: in UTF-8 the character itself,
// else the byte of the locale's set or, with lineDrawing, of the
// line-drawing set.
struct TermGlyph {
  char32_t ch = U' ';
  bool lineDrawing = false;
  bool operator==(const TermGlyph&) const = default;
};

class TermCharset {
 public:
  TermCharset() = default;  // UTF-8
  // codeset: the locale's character set by name (nl_langinfo(CODESET):
  // "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for C); acsc: terminfo's pairs
  // of a VT100 line-drawing name and what the terminal is sent for it (""
  // when it has none).
  TermCharset(const std::string& codeset, const std::string& acsc);

  bool utf8() const { return utf8_; }
  // The glyph of a character of the picture: code page 437 (as
  // cp437ToUnicode gives it), braille, ASCII; any other is '?'.
  TermGlyph glyph(char32_t ch) const;
  // Appends what the terminal is sent for a glyph (the switch into or out
  // of the line-drawing set is the caller's).
  void append(std::string& out, const TermGlyph& glyph) const;

 private:
  bool utf8_ = true;
  std::unordered_map<char32_t, TermGlyph> glyphs_;  // outside UTF-8: all but ASCII and braille
  TermGlyph braille_[256];
};

// A character in UTF-8.
std::string utf8(char32_t c);

// The character set of the locale the environment sets for LC_CTYPE
// (setlocale must have been called for it).
std::string localeCodeset();

}  // namespace pc
