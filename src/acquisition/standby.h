// The commands of a logging run in Stand-by (and memory and battery, which
// Monitoring offers too). The ones that write to the data file return false
// when the disk refused a record.
#pragma once

bool standByComment(int logg);
bool standByNewLine(int logg);
bool standByNewStation(int logg);
bool standByDeleteReadings(int logg);
void showFreeMemory(int logg);
void showBattery(int logg);
void redrawStandBy(int logg);
