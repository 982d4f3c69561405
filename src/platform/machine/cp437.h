// Code page 437, the character set of the field computer's screen.
#pragma once

namespace pc {

// The Unicode character that shows a code page 437 character (control codes
// as their screen glyphs, 0 as a blank).
char32_t cp437ToUnicode(unsigned char ch);

}  // namespace pc
