/*
 * Clears old bytes from the meter port, and from the GPS port when that is on, and resynchronises
 * the meter by closing and re-opening its port with a pause around each step.
 */
#include "acquisition/ports.h"

#include "acquisition/logging_screen.h"
#include "core/logger_settings.h"
#include "core/port_binding.h"
#include "display/graph_bar.h"
#include "gps/nmea.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/serial.h"
#include "screen/gen.h"

namespace {

// A wait of the reset; with giveWay a key ends it early.
void settle(long ms, bool giveWay) {
  if (!giveWay) {
    pc::delay(static_cast<unsigned>(ms));
    return;
  }
  const long until = pc::clock() + ms;
  pc::ClockWatch watch(until);
  // kbhit only looks, so the key stays for the caller to read. A key in the first 100 ms wait of a
  // reset therefore ends the later ones at once too.
  while (pc::clock() < until && !pc::kbhit()) {
  }
}

}  // namespace

void flushReceiveBuffers() {
  pc::FlushReceiveBuffer(cfg.portType);
  if (cfg.stategps == 1) flushgps();
}

void drainMeterPort() {
  settle(100, false);
  pc::FlushReceiveBuffer(cfg.portType);
}

void resetMeterPort(LoggingState state, bool giveWay) {
  // The re-opening takes long enough to be told.
  const bool textScreen = !graphicScreenShown(state);
  if (textScreen)
    writeitem("Please wait...    ", 12, 5, 7);
  else
    graphPleaseWait();
  pc::showScreenNow();
  settle(100, giveWay);
  openClosePort(0);
  settle(100, giveWay);
  openClosePort(1);
  settle(100, giveWay);
  // The resolution and timeout are set after each re-opening, and the last flush drops what came
  // in meanwhile.
  pc::CdrvSetTimerResolution(cfg.portType, 1);
  pc::SetTimeout(cfg.portType, 3);
  pc::FlushReceiveBuffer(cfg.portType);
  if (textScreen)
    writeitem("              ", 12, 5, 7);
  else
    graphLastRow(state);
}
