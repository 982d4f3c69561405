// The vertical scale of the profile plot: the pixel row of a reading value
// and the horizontal grid, both from the display range cfg.rmin .. cfg.rmax
// (rmax on the top border line, rmin on the bottom one).
#pragma once
#include <cstdint>

// Makes cfg.rmin .. cfg.rmax a range that can be drawn: an empty, inverted
// or non-finite one (a hand-edited settings file) becomes what the New Scale
// dialog makes of it, or the initial 0 .. 100 when it holds no numbers.
void soundScale();
// plot.scale and the grid table plot.iyp for the current range.
void setupScale();
// True when grid line 1 is the zero line (drawn solid).
bool zeroLineSolid();
// The pixel row of a value, truncated toward zero. Far outside the band it
// is held at a row well outside it, so that no value overflows the row.
int valueRow(float v);
// Whether a row lies strictly between the border lines.
bool insideBand(int y);
