// The graphic logging screen, shown instead of the text one while a data
// file is logged with the display set to Graphic: the plot band with its
// border lines and grid, the scale labels, the captions of the top rows and
// of the status row, and the command bar.
#pragma once
#include "core/logging_run.h"

// True while the graphic logging screen is the run's screen: the display
// is Graphic, the run logs into a data file, and graphics mode is on.
bool graphicLoggingScreen(LoggingState state);

// Puts the field computer into the graphics mode of the graphic logging
// screen (the CGA driver linked in; the directory plays no part). False when
// it could not, and the text screen stays.
bool startGraphScreen(const char* dir);

// Draws the frame (the curves are drawn by the plot) for the run state, and
// sets the scale and grid the plot draws with.
void graphScreen(LoggingState state);

// The station caption on row 2: "St:" and the station, or "S", the reading
// within the station, ":" and the station.
void graphStationCaption();
