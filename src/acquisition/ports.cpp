/*
 * Clears stale input from the serial ports during a logging run. flushReceiveBuffers only empties
 * buffers, while resetVX83 can also close and reopen the meter port, with a wait message on the
 * screen in use.
 */
#include "acquisition/ports.h"

#include "acquisition/logging_screen.h"
#include "core/logger_settings.h"
#include "core/port_binding.h"
#include "display/graph_bar.h"
#include "gps/nmea.h"
#include "platform/machine/clock.h"
#include "platform/machine/serial.h"
#include "screen/gen.h"

void flushReceiveBuffers() {
  pc::FlushReceiveBuffer(cfg.portType);
  if (cfg.stategps == 1) flushgps();
}

int resetVX83(int open, int logg) {
  const bool textScreen = !graphicScreenShown(logg);
  if (textScreen)
    writeitem("Please wait...    ", 12, 5, 7);
  else
    graphPleaseWait();
  pc::delay(100);
  if (open > 0) {
    openClosePort(0);
    pc::delay(100);
    openClosePort(1);
    pc::delay(100);
    // The timer resolution and timeout are set again after each reopening.
    pc::CdrvSetTimerResolution(cfg.portType, 1);
    pc::SetTimeout(cfg.portType, 3);
  }
  pc::FlushReceiveBuffer(cfg.portType);
  if (textScreen)
    writeitem("              ", 12, 5, 7);
  else
    graphLastRow(logg);
  return 1;
}
