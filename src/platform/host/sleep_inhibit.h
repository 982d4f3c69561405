// Holding off the host's automatic sleep while the field computer's automatic
// suspend is switched off (during a logging run).
#pragma once
#include <string>

namespace pc {
void holdOffHostSleep(bool on);
bool hostSleepHeldOff();

// The launcher of a real program lets the machine use the host's inhibitor
// (systemd-inhibit, where a system bus runs); machines of the tests never
// start host programs. who names the program to the host.
void enableHostSleepInhibitor(const std::string& who);
// The same with a stand-in inhibitor program and bus socket (tests).
void enableHostSleepInhibitor(const std::string& who, const std::string& program,
                              const std::string& busSocket);
// Ends a running inhibitor and uses none from then on.
void disableHostSleepInhibitor();
// The process id of the running inhibitor, or -1.
int hostSleepInhibitorPid();
}  // namespace pc
