// Binding the meter and GPS links to the serial kit: the fixed table of port
// addresses and the line format of each link. Below the screens, so that the
// logging run and the GPS terminal open the ports the same way.
#pragma once

void openClosePort(int open);     // 1 opens the meter port, anything else closes it
void openClosePortGps(int open);  // the same for the GPS port
