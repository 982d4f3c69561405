// The GPS port setup menu is not built yet: it returns at once.
#include "gps/gps_screens.h"

int gpsportsetup() {
  return 0;
}
