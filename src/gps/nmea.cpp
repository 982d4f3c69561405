#include "gps/nmea.h"

#include "core/logger_settings.h"
#include "platform/serial.h"

// Sentences are not interpreted yet: what the receiver sent is taken off the
// port, so that waiting bytes never keep the logging loop from resting.
void readgps(int) {
  pc::FlushReceiveBuffer(cfg.portTypeGps);
}
