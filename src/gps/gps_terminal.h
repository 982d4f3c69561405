// The GPS terminal (terminal() is declared in gps/gps_screens.h) and its
// command line editor.
#pragma once

// Edits text in place at frame row, col: width characters, overwrite only,
// the cursor starting at cursor. Letters, digits, "." and "-" can be typed,
// and "," with mode -3; nothing when locked is not 0. Returns 3 on Enter (the
// text cut at its first blank) and 0 on Esc (the text as it was). The
// buffer holds at least width + 1 bytes.
int editCommandLine(char* text, int row, int col, int mode, int locked, int width, int cursor);
