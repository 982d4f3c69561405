// BIOS services of the field computer: the video BIOS (window scroll, and the
// field computer's own function 2Fh: display panning, automatic suspend,
// battery level), reached through int86 as on the original machine.
#pragma once
#include <cstdint>

namespace pc {

struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  WORDREGS x;
  BYTEREGS h;
};

int int86(int intno, REGS* in, REGS* out);
// The field computer's own video BIOS function: INT 10h with AH = 2Fh and the
// given AL and BL (AX and BX kept by the caller's copy); returns AL.
int fieldPcCall(int al, int bl = 0);

// Field computer state, for tests and front ends.
struct FieldPc {
  uint8_t suspendSetting = 0x50;  // high nibble: minutes before automatic suspend
  bool autoPanOff = false;
  int batteryOverride = -1;  // 0..255, or -1 for the host's battery
};
FieldPc& fieldPc();

// Battery level 0..255 as the BIOS reports it (255 = full).
int batteryLevel();

// What the host does when the automatic suspend is switched off (true) or
// back on (false): the launcher of a real program holds off the host's sleep
// meanwhile; machines of the tests leave it unset.
void setSuspendOffHook(void (*hook)(bool off));

}  // namespace pc
