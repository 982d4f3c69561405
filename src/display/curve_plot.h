// The profile curves of the graphic logging screen: each recorded reading
// plotted at the pen column and joined to its channel's previous point, the
// band scrolled two pixels left once a station is complete, and the curves
// of the current survey line rebuilt from the data file after the screen
// was cleared.
#pragma once
#include <cstddef>

#include "core/decoded_reading.h"
#include "core/plot_state.h"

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

// Sets the allocator of the graphic screen's saved images
// (plot.allocateImage; null: std::calloc, as resetState() leaves it). Tests
// put one in that runs short.
void setImageAllocator(ImageAllocator alloc);
void* allocateImage(size_t bytes);
