// The GPS terminal is not built yet: it returns at once.
#include "gps/gps_screens.h"

void terminal() {}
