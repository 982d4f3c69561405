#include "core/port_binding.h"

#include "core/logger_settings.h"
#include "platform/machine/serial.h"

namespace {
// UART base address and IRQ by port index.
const int kBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
const int kIrq[4] = {4, 3, 5, 7};

bool validPort(int p) {
  return p >= 0 && p <= 3;
}

void openPort(int p, int txSize, int baud, int parity, int length, int stop, int protocol) {
  pc::InitializePort(p, 0, kBase[p], kIrq[p], 0, 0, 1024, txSize, 0);
  pc::SetPortCharacteristics(p, baud, parity, length, stop, protocol);
}
}  // namespace

void openClosePort(int open) {
  const int p = cfg.portType;
  if (!validPort(p)) return;
  if (open == 1)
    openPort(p, 2048, 7, 0, 3, 0, 0);  // 9600 baud, 8 data bits, no parity, 1 stop bit
  else
    pc::UnInitializePort(p);
}

void openClosePortGps(int open) {
  const int p = cfg.portTypeGps;
  if (!validPort(p)) return;
  if (open != 1) {
    pc::UnInitializePort(p);
    return;
  }
  static const int kParity[3] = {0, 2, 1};  // No, Even, Odd as kit codes
  int parity = cfg.paritygps >= 0 && cfg.paritygps <= 2 ? kParity[cfg.paritygps] : 0;
  openPort(p, 128, cfg.baudgps + 4, parity, cfg.databitgps == 0 ? 2 : 3,
           cfg.stopbitgps == 1 ? 1 : 0, 4);
}
