// The GPS screens are not built yet: the port setup returns at once.
#include "gps/gps_screens.h"

int gpsportsetup() {
  return 0;
}
void terminal() {}
