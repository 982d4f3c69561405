// The field editors: a one-line editor for numbers and names, a fixed-layout
// editor for date and time, single characters of a field, and a window of a
// name list. Positions are 1-based frame coordinates.
#pragma once

// How EditString ended.
enum EditResult {
  kEditEsc = 0,
  kEditUp = 1,
  kEditDown = 2,
  kEditEnter = 3,
  kEditF1 = 4,
  kEditF2 = 5
};

// Field types of EditString: what may be typed, and what leaving checks.
enum FieldType {
  kFieldName = 0,      // letters, digits, "." and "-"
  kFieldSigned = 1,    // digits and "."; "-" only first
  kFieldNonZero = 2,   // as 1, and the value must not be 0
  kFieldPositive = 3,  // digits and "."; the value must be above 0
  kFieldLocked = -1,   // nothing can be typed
};

// Edits text in place at (col, row): overwrite only, Left/Right/Del/Backspace,
// leaves on Esc (entry text back), Enter, Up, Down, F1 (these three checked
// against the field type; a failed check rings the bell and stays) or F2.
// Context -2 makes Up and Down end like Enter. On every way out but Esc the
// text is cut at its first blank. Returns an EditResult.
//
// The text is filled with blanks to 9 characters while it is edited, so the
// buffer must hold max(strlen(text), 9) + 1 bytes. Esc restores at most the
// first 15 characters of the entry text.
int EditString(char* text, int row, int col, int context, int type);

// Edits an HH:MM:SS or MM-DD-YYYY text in place at (col, row), digits only,
// stepping over the separators at positions 2 and 5. F1 keeps the edit and
// returns 1; F2, Up and Down restore the entry text and return 0. The caller
// has shown the field in reverse video.
int EditTime(char* text, int row, int col);

// Writes text[index] at (col, row) with attr; the attribute goes back to 7.
void writech(const char* text, int index, int row, int col, int attr);

// Writes rows names first.. first + rows - 1 on frame rows firstRow.., the one on
// row highlighted (0-based) in reverse video.
void drawNameRows(const char (*names)[22], int first, int firstRow, int col, int rows,
                  int highlighted);
