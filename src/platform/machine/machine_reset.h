// The whole machine back to power-on state: the waits, the screen, the
// clock, the keys, the field computer's services, the disk's limits for
// tests, the ports and the controls of the simulated devices. Above every
// other part of the machine, so that none of them calls back up into it.
#pragma once

namespace pc {

// Puts the whole machine back to power-on state (between tests).
void resetMachine();

}  // namespace pc
