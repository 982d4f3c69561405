// The GPS port setup menu and the GPS terminal.
#pragma once

int gpsportsetup();  // nonzero: run the GPS terminal, then this menu again
void terminal();
