// NMEA input during a logging run.
#pragma once

// Serves the bytes waiting on the GPS port.
void readgps(int logg);
