// Binding the meter and GPS links to the serial kit.
#pragma once

void openClosePort(int open);     // 1 opens the meter port, anything else closes it
void openClosePortGps(int open);  // the same for the GPS port
// Drains the meter port; with open > 0 re-opens it first to resynchronise.
int resetVX83(int open, int logg);
// Empties the meter's receive buffer and, with GPS on, the GPS port's.
void flushReceiveBuffers();
