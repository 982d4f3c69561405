// The GPS terminal (terminal() is declared in gps/gps_screens.h) and its
// command line editor.
#pragma once

// Edits string in place at frame row, col: lenstr characters, overwrite
// only, the cursor starting at poz. Letters, digits, "." and "-" can be
// typed, and "," with mode -3; nothing when value is not 0. Returns 3 on
// Enter (the text cut at its first blank) and 0 on Esc (the text as it was).
// The buffer holds at least lenstr + 1 bytes.
int EditStringGps(char* string, int row, int col, int surveynumber, int value, int lenstr, int poz);
