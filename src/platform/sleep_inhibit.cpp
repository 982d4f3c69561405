#include "platform/sleep_inhibit.h"

namespace pc {

namespace {
bool g_heldOff = false;
}

// The host offers no way here yet; the state is kept for the run's bookkeeping.
void holdOffHostSleep(bool on) { g_heldOff = on; }
bool hostSleepHeldOff() { return g_heldOff; }

}  // namespace pc
