// Profile plots as one SVG: a panel for each survey line of the files, the
// stations along the x axis, each channel a curve in a strip of its own with
// its own scale and unit, comments as labelled marks, marked readings as
// ticks. The files are read several times (a first walk for the scales,
// then one for the marks and one for each channel), so memory does not grow
// with the size of the files.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "columns.h"
#include "file_walk.h"
#include "output.h"

// An input file as the plot walks it: the walk is repeated on demand.
struct PlotInput {
  const char* name;
  // Walks the file once more into sink; the first walk reports damage.
  std::function<void(WalkSink& sink, bool first)> walk;
};

// Each panel's axis says what its stations measure (station_unit.h).
void plotSvg(const std::vector<PlotInput>& files, const ChannelColumns& cols, Output& out);
