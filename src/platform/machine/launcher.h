// What every program gives the launcher (the C++ main in platform/front/main.cpp):
// the logger's own start-up routine, its simulated devices, and the names
// for --help and --version. The launcher sets the machine up, calls
// loggerMain() and takes the machine down when it returns.
#pragma once
#include <string>

int loggerMain();
void registerSimulatedDevices();  // the endpoint kinds of the simulated devices
extern const char editionName[];  // from the edition's build settings
const char* editionVersion();     // the logger's version text
// The screen of each field computer, as --help tells it ("40 x 25 for the
// Allegro editions, 24 x 16 for the Pro4000 editions").
std::string fieldComputerScreens();
