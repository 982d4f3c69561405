// The state of the profile plot on the graphic logging screen: the vertical
// scale and grid of the frame last drawn, and where each channel's curve
// stands. The curve continuation is kept for the program's life, as the field
// computer kept it: only a program start (resetState) clears it.
#pragma once
#include <cstdint>

struct PlotState {
  float scale = 1.0f;        // pixels per unit of reading value
  int16_t iyp[8] = {};       // grid: [0] the number of lines, [1..] their pixel rows
  int16_t ivisible[6] = {};  // 1 when the channel's previous point was drawn
  int16_t ilast[6] = {};     // pixel row of the channel's previous point
};
extern PlotState plot;
