// The commands of a logging run in Stand-by (and memory and battery, which
// Monitoring offers too). The ones that write to the data file return false
// when the disk refused a record.
#pragma once
#include "core/logging_run.h"

bool standByComment(LoggingState state);
bool standByNewLine(LoggingState state);
bool standByNewStation(LoggingState state);
bool standByDeleteReadings(LoggingState state);
void showFreeMemory(LoggingState state);
void showBattery(LoggingState state);
void redrawStandBy(LoggingState state);
