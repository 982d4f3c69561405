/*
 * Brings the machine's global state back to power-on by resetting its parts one after another,
 * beginning with the waits, which also drops a halt request that is still pending.
 */
#include "platform/machine/machine_reset.h"

#include "platform/machine/bios.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/files.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"

namespace pc {

void resetMachine() {
  resetWaits();
  resetGraphics();
  resetConsole();
  resetClockOffset();
  flushKeys();
  fieldPc() = FieldPc{};
  setDiskBudget(-1);
  setWritesFail(false);
  setRenamesFail(false);
  unbindAllPorts();
  clearControls();
}

}  // namespace pc
