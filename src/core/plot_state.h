// The state of the profile plot on the graphic logging screen: the vertical
// scale and grid of the frame last drawn, and where each channel's curve
// stands. The curve continuation is kept for the program's life, as the field
// computer kept it: only a program start (resetState) clears it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The allocator of the graphic screen's saved images (calloc-like; memory
// from it goes back with std::free).
using ImageAllocator = void* (*)(size_t count, size_t size);

struct PlotState {
  float scale = 1.0f;        // pixels per unit of reading value
  int16_t iyp[8] = {};       // grid: [0] the number of lines, [1..] their pixel rows
  int16_t ivisible[6] = {};  // 1 when the channel's previous point was drawn
  int16_t ilast[6] = {};     // pixel row of the channel's previous point
  ImageAllocator allocateImage = std::calloc;  // a test's one runs short
};
extern PlotState plot;
