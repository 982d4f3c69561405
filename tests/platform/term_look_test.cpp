// How cells look on terminals of 256, 16, 8 and no colours: with eight the
// bright colours are their normal ones and never bold, which would smear
// braille dots (xterm overstrikes a bold it has no font for).
#include "platform/front/term_look.h"

#include <gtest/gtest.h>

namespace {

constexpr char32_t kDots = 0x2800 + 0x5A;

TEST(TermLook, BrightColoursNeedNoBoldWithEightColours) {
  struct Case {
    const char* what;
    pc::TermCell cell;
    int colours;
    pc::TermLook look;
  };
  const Case cases[] = {
      // The graphic screen's white dots on black, its cyan and magenta.
      {"white dots, 8", {kDots, 15, 0, true}, 8, {false, false, 7, 0}},
      {"white dots, 16", {kDots, 15, 0, true}, 16, {false, false, 15, 0}},
      {"white dots, 256", {kDots, 15, 0, true}, 256, {false, false, 15, 0}},
      {"light cyan text, 8", {U'A', 11, 0, true}, 8, {false, false, 6, 0}},
      {"light magenta dots, 8", {kDots, 13, 0, true}, 8, {false, false, 5, 0}},
      // Yellow on blue, a text screen's heading: the terminal's yellow.
      {"yellow on blue, 8", {U'V', 14, 1}, 8, {false, false, 3, 4}},
      // Dark grey, which eight colours lack: light grey text on black.
      {"dark grey text, 8", {U'x', 8, 0}, 8, {false, false, 7, -1}},
      // A bright colour on its own normal one would vanish: text goes
      // bold, dots take the grey that reads on it.
      {"white text on light grey, 8", {U'x', 15, 7}, 8, {false, true, 7, 7}},
      {"white dots on light grey, 8", {kDots, 15, 7, true}, 8, {false, false, 0, 7}},
      // Without colours bright text is bold, dots never.
      {"white text, none", {U'x', 15, 0}, 0, {false, true, -1, -1}},
      {"white dots, none", {kDots, 15, 0, true}, 0, {false, false, -1, -1}},
      // Highlights are reverse video everywhere.
      {"highlight, 8", {U'x', 0, 7}, 8, {true, false, -1, -1}},
      {"highlight, none", {U'x', 0, 7}, 0, {true, false, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char32_t shown = 0;
    const pc::TermLook look = pc::lookOf(c.cell, c.colours, &shown);
    EXPECT_EQ(look.reverse, c.look.reverse);
    EXPECT_EQ(look.bold, c.look.bold);
    EXPECT_EQ(look.fg, c.look.fg);
    EXPECT_EQ(look.bg, c.look.bg);
    EXPECT_EQ(shown, c.cell.ch);
  }
}

}  // namespace
