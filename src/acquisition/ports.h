// The meter port during a logging run: resynchronising and draining. (The
// ports are bound to the serial kit in core/port_binding.h, below the screens,
// so that the GPS terminal opens its port as the logging run does.)
#pragma once
#include "core/logging_run.h"
#include "core/port_binding.h"  // openClosePort, openClosePortGps

// Empties the meter's receive buffer after a short wait (a pause or a resume
// in Wheel mode).
void drainMeterPort();
// Closes and re-opens the meter port to resynchronise with the meter, telling
// so on the screen of the run's state, then drains it. With giveWay a key
// cuts the waits short, so that the logging run answers it at once.
void resetMeterPort(LoggingState state, bool giveWay = false);
// Empties the meter's receive buffer and, with GPS on, the GPS port's.
void flushReceiveBuffers();
