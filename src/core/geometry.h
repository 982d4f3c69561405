// Screen geometry of the field computer, set once at start-up.
#pragma once
#include <cstdint>

struct ScreenGeometry {
  int16_t rowmove = 0;       // row offset of the menu frame (never changed)
  int16_t colmove = 0;       // column offset of the menu frame: 8 on the Allegro, 0 on the Pro4000
  int16_t lastrow = 25;      // text rows of the screen
  int16_t lastxpixel = 319;  // last pixel column of the graphics screen
};
extern ScreenGeometry geo;
