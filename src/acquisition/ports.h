// The meter port during a logging run: resynchronising and draining. (The
// ports are bound to the serial kit in core/port_binding.h, below the screens,
// so that the GPS terminal opens its port as the logging run does.)
#pragma once
#include "core/logging_run.h"
#include "core/port_binding.h"  // openClosePort, openClosePortGps

// Drains the meter port; with open > 0 re-opens it first to resynchronise,
// telling so on the screen. With giveWay a key cuts the reset's waits short,
// so that the logging run answers it at once.
int resetVX83(int open, LoggingState state, bool giveWay = false);
// Empties the meter's receive buffer and, with GPS on, the GPS port's.
void flushReceiveBuffers();
