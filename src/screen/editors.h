// The field editors: a one-line editor for numbers and names, a fixed-layout
// editor for date and time, single characters of a field, and a window of a
// name list. Positions are 1-based frame coordinates.
#pragma once

// How EditString ended.
enum EditResult { kEditEsc = 0, kEditUp = 1, kEditDown = 2, kEditEnter = 3, kEditF1 = 4, kEditF2 = 5 };

int EditString(char* text, int row, int col, int context, int type);
int EditTime(char* text, int row, int col);
void writech(const char* text, int index, int row, int col, int attr);
void pisz(const char (*names)[22], int first, int firstRow, int col, int rows, int highlighted);
