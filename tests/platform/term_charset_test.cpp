// The screen's characters in the terminal's own set: UTF-8 as they are;
// outside it the locale's set, the line-drawing set and the nearest of
// them, one byte a character, never one the terminal takes for a control.
#include "platform/front/term_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/cp437.h"

namespace {

using pc::TermCharset;
using pc::TermGlyph;

// The line-drawing sets of xterm, the Linux console and ANSI.SYS as their
// terminfo entries give them (ANSI.SYS's as code page 437 bytes, some of
// them controls and C1 controls).
const std::string kXterm = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
const std::string kLinux = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
const std::string kAnsi =
    "+\x10,\x11-\x18.\x19"
    "0\xdb`\x04"
    "a\xb1"
    "f\xf8g\xf1h\xb0j\xd9k\xbfl\xdam\xc0n\xc5o~p\xc4q\xc4r\xc4s_t\xc3u\xb4v\xc1w\xc2x\xb3y\xf3z"
    "\xf2{\xe3|\xd8}\x9c~\xfe";

TermGlyph plain(char32_t c) {
  return {c, false};
}
TermGlyph line(char c) {
  return {static_cast<char32_t>(c), true};
}

TEST(TermCharset, EachCharacterAsTheTerminalsSetHasItOrTheNearest) {
  struct Case {
    const char* what;
    std::string codeset, acsc;
    char32_t ch;
    TermGlyph glyph;
  };
  const Case cases[] = {
      {"UTF-8 as it is", "UTF-8", kXterm, U'\u2554', plain(U'\u2554')},
      {"UTF-8 braille", "UTF-8", "", 0x2801, plain(0x2801)},
      {"Latin-1 letter", "ISO-8859-1", kXterm, U'\u00E9', plain(0xE9)},
      {"Latin-1 degree", "ISO-8859-1", kXterm, U'\u00B0', plain(0xB0)},
      {"Latin-1 double line", "ISO-8859-1", kXterm, U'\u2550', line('q')},
      {"Latin-1 corner", "ISO-8859-1", kXterm, U'\u255D', line('j')},
      {"block, xterm has no solid block", "ISO-8859-1", kXterm, U'\u2588', line('a')},
      {"block, the console has one", "ISO-8859-1", kLinux, U'\u2588', line('0')},
      {"less or equal", "ISO-8859-1", kXterm, U'\u2264', line('y')},
      {"peseta", "ISO-8859-1", kXterm, U'\u20A7', plain('P')},
      {"Enter's arrow, the console", "ISO-8859-1", kLinux, U'\u25C4', line(',')},
      {"Enter's arrow, xterm", "ISO-8859-1", kXterm, U'\u25C4', plain('<')},
      {"one half, Latin-9 has none", "ISO-8859-15", kXterm, U'\u00BD', plain('%')},
      {"ASCII letter", "ANSI_X3.4-1968", kXterm, U'\u00E9', plain('e')},
      {"ASCII pound, line drawing", "ANSI_X3.4-1968", kXterm, U'\u00A3', line('}')},
      {"ASCII double line", "ANSI_X3.4-1968", "", U'\u2550', plain('=')},
      {"ASCII corner", "ANSI_X3.4-1968", "", U'\u2554', plain('+')},
      {"ASCII shade", "ANSI_X3.4-1968", "", U'\u2591', plain(':')},
      {"a set iconv does not know: ASCII", "NO-SUCH-SET", "", U'\u00E9', plain('e')},
      {"ANSI.SYS pound is a C1 control", "ANSI_X3.4-1968", kAnsi, U'\u00A3', plain('L')},
      {"ANSI.SYS arrow is a control", "ANSI_X3.4-1968", kAnsi, U'\u25C4', plain('<')},
      {"not of the screen", "ISO-8859-1", kXterm, U'\u4E2D', plain('?')},
      // Braille dots as the shapes nearest them: a curve's dot at its
      // height, a column as a vertical line, a full cell as a block.
      {"top dot, scan line 1", "ISO-8859-1", kXterm, 0x2800 + 0x01, line('o')},
      {"second row, scan line 3", "ISO-8859-1", kXterm, 0x2800 + 0x12, line('p')},
      {"third row, scan line 7", "ISO-8859-1", kXterm, 0x2800 + 0x20, line('r')},
      {"bottom row, scan line 9", "ISO-8859-1", kXterm, 0x2800 + 0xC0, line('s')},
      {"a column, the vertical line", "ISO-8859-1", kXterm, 0x2800 + 0x47, line('x')},
      {"a full cell, the console's block", "ISO-8859-1", kLinux, 0x2800 + 0xFF, line('0')},
      {"top row, Latin-1 macron", "ISO-8859-1", "", 0x2800 + 0x09, plain(0xAF)},
      {"top dot, ASCII", "ANSI_X3.4-1968", "", 0x2800 + 0x01, plain('\'')},
      {"bottom row, ASCII", "ANSI_X3.4-1968", "", 0x2800 + 0xC0, plain('_')},
      {"middle, ASCII", "ANSI_X3.4-1968", "", 0x2800 + 0x24, plain('-')},
      {"a column, ASCII", "ANSI_X3.4-1968", "", 0x2800 + 0xB8, plain('|')},
      {"a full cell, ASCII", "ANSI_X3.4-1968", "", 0x2800 + 0xFF, plain('#')},
      {"no dots", "ANSI_X3.4-1968", "", 0x2800, plain(' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TermCharset set(c.codeset, c.acsc);
    EXPECT_EQ(set.utf8(), c.codeset == "UTF-8");
    const TermGlyph g = set.glyph(c.ch);
    EXPECT_EQ(g.ch, c.glyph.ch);
    EXPECT_EQ(g.lineDrawing, c.glyph.lineDrawing);
  }
  std::string out;
  TermCharset().append(out, {U'\u2554', false});
  EXPECT_EQ(out, "\u2554");
}

// Every character of code page 437 and every braille pattern, in every
// 8-bit set (C1 controls printable in CP1252, box lines among them in
// KOI8-R) and with every line-drawing set: one byte, never a control, and a
// pattern with dots never a blank.
TEST(TermCharset, OutsideUtf8NoCharacterIsEverAControlByte) {
  for (const char* codeset :
       {"ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968", "KOI8-R", "CP1252", "IBM437"})
    for (const std::string& acsc : {std::string(), kXterm, kLinux, kAnsi}) {
      SCOPED_TRACE(std::string(codeset) + " " + acsc);
      const TermCharset set(codeset, acsc);
      auto check = [&](char32_t ch) -> TermGlyph {
        const TermGlyph g = set.glyph(ch);
        std::string out;
        set.append(out, g);
        EXPECT_EQ(out.size(), 1u) << static_cast<uint32_t>(ch);
        const auto b = static_cast<unsigned char>(out[0]);
        EXPECT_TRUE((b >= 0x20 && b <= 0x7E) || b >= 0xA0)
            << "U+" << std::hex << static_cast<uint32_t>(ch) << " as 0x" << int(b);
        if (acsc.empty()) {
          EXPECT_FALSE(g.lineDrawing);
        }
        return g;
      };
      for (int code = 0; code < 256; ++code) {
        const TermGlyph g = check(pc::cp437ToUnicode(static_cast<unsigned char>(code)));
        if (code >= 0x21 && code <= 0x7E) {
          EXPECT_EQ(g, plain(static_cast<char32_t>(code)));
        } else if (code != 0xA8) {  // the inverted question mark's nearest is '?'
          EXPECT_NE(g.ch, U'?') << "no nearest for code " << code;  // the table has them all
        }
      }
      for (char32_t dots = 1; dots < 256; ++dots) EXPECT_NE(check(0x2800 + dots), plain(U' '));
    }
}

}  // namespace
