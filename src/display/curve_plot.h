// The profile curves of the graphic logging screen: each recorded reading
// plotted at the pen column and joined to its channel's previous point, the
// band scrolled two pixels left once a station is complete, and the curves
// of the current survey line rebuilt from the data file after the screen
// was cleared.
#pragma once
#include <cstddef>

#include "core/decoded_reading.h"

// Takes the buffer the band is scrolled through, once per stretch of
// graphics mode (run.bandImage). Without it the band is redrawn from the data
// file where it would scroll.
void allocatePlotBuffer();
// Plots a reading's values (reading.civh) of the selected channels
// (run.curve) after it was recorded and counted.
void plotReading(const DecodedReading& reading);
// Draws the stored readings of the current line from the end of the data
// file back to the line's start, newest at the pen column. The file
// position is left as it was.
void redrawCurve();

// The allocator of the graphic screen's saved images (calloc-like; memory
// from it goes back with std::free). Tests put one in that runs short.
using ImageAllocator = void* (*)(size_t count, size_t size);
void setImageAllocator(ImageAllocator alloc);
void* allocateImage(size_t bytes);
