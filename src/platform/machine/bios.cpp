/*
 * Answers the program's BIOS calls: int86() passes interrupt 10h to videoBios(), which scrolls a
 * window or reads and changes the shared field computer state. Other interrupts and functions
 * return the registers as they came.
 */
#include "platform/machine/bios.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/machine/console.h"

namespace pc {

namespace {
FieldPc g_fieldPc;
void (*g_suspendOffHook)(bool) = nullptr;

// The host's battery, as a percentage, or -1 when it has none.
int hostBatteryPercent() {
  for (const char* name : {"BAT0", "BAT1", "battery"}) {
    std::ifstream in(std::string("/sys/class/power_supply/") + name + "/capacity");
    int pct = -1;
    // A missing, unreadable or out-of-range capacity moves on to the next name.
    if (in >> pct && pct >= 0 && pct <= 100) return pct;
  }
  return -1;
}

void videoBios(REGS* in, REGS* out) {
  uint8_t ah = in->h.ah, al = in->h.al;
  switch (ah) {
    case 0x06:
    case 0x07:
      scrollWindow(al, ah == 0x06, in->h.ch, in->h.cl, in->h.dh, in->h.dl, in->h.bh);
      break;
    case 0x2F:  // the field computer's own services
      if (al == 0x1A) {
        g_fieldPc.autoPanOff = true;
      } else if (al == 0x00) {
        out->h.al = g_fieldPc.suspendSetting;
      } else if (al == 0x15) {
        // The setting sits in the high nibble: BL = 5 stores 0x50. BL = 0 means off, so the hook
        // gets true.
        g_fieldPc.suspendSetting = static_cast<uint8_t>(in->h.bl << 4);
        if (g_suspendOffHook) g_suspendOffHook(in->h.bl == 0);
      } else if (al == 0x08) {
        out->h.al = static_cast<uint8_t>(batteryLevel());
      }
      break;
    default:
      break;
  }
}
}  // namespace

FieldPc& fieldPc() {
  return g_fieldPc;
}

void setSuspendOffHook(void (*hook)(bool off)) {
  g_suspendOffHook = hook;
}

int batteryLevel() {
  if (g_fieldPc.batteryOverride >= 0) return g_fieldPc.batteryOverride & 0xFF;
  int pct = hostBatteryPercent();
  // Half charge gives 50 * 255 / 100 = 127. A host without a battery reads as full.
  return pct < 0 ? 255 : pct * 255 / 100;
}

int fieldPcCall(int al, int bl) {
  REGS r{};
  r.h.ah = 0x2F;
  r.h.al = static_cast<uint8_t>(al);
  r.h.bl = static_cast<uint8_t>(bl);
  int86(0x10, &r, &r);
  return r.h.al;
}

int int86(int intno, REGS* in, REGS* out) {
  // Working on a copy lets in and out be the same registers, as fieldPcCall() passes them.
  REGS result = *in;
  if (intno == 0x10) videoBios(in, &result);
  *out = result;
  return result.x.ax;
}

}  // namespace pc
