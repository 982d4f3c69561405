// The setup screens reached from the menus.
#pragma once

void setupLoggerTable();       // the Logger Setup menu
void setupSurveyTable(int n);  // 0 Survey Setup, 1..10 a preset, -1 New Line, -2 New Station
void presetSetup();            // the Preset Setups menu
