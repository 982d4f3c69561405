// Code page 437, the character set of the field computer's screen.
#pragma once

namespace pc {

// The Unicode character that shows a code page 437 character (control codes
// as their screen glyphs, 0 as a blank).
char32_t cp437ToUnicode(unsigned char ch);

// Whether a character's glyph is drawn out to the edges of its cell to join
// the cells beside it: the box lines, blocks and shades, '_', the halves of
// the integral sign and the pictures of the control codes (the arrows and
// triangles that make up the Enter key's glyph among them). Put in one
// terminal cell of the several a zoomed screen cell has, such a glyph
// breaks up ("_ _ _"); text keeps its shape there.
bool cp437JoinsNeighbours(unsigned char ch);

}  // namespace pc
