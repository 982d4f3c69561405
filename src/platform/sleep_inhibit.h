// Holding off the host's automatic sleep while the field computer's automatic
// suspend is switched off (during a logging run).
#pragma once

namespace pc {
void holdOffHostSleep(bool on);
bool hostSleepHeldOff();
}  // namespace pc
