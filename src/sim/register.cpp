// Makes the simulated devices known to the launcher.
#include "platform/endpoint.h"

void registerSimulatedDevices() {}
