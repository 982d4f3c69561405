// Character-cell access to the text screen: framed boxes, single cells,
// rectangles, clearing to the end of the screen, window scroll and the
// cursor. Rows and columns here are zero-based.
#pragma once
#include <cstdint>

void CrtBox(int type, int attr, unsigned top, unsigned left, unsigned bottom, unsigned right);
void DrawBox(int top, int left, int bottom, int right);
void CrtPokew(int row, int col, uint16_t cell);
void CrtFillBox(uint16_t cell, int top, int left, int bottom, int right);
void CrtPeekBox(void* buf, int top, int left, int bottom, int right);
void CrtPokeBox(const void* buf, int top, int left, int bottom, int right);
void CrtEeop();
void CrtScroll(int lines, int upper, int left, int lower, int right, int attr);
void CrtHideCursor();
void CrtShowCursor();
