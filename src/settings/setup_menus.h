// The setup screens reached from the menus.
#pragma once

void setupLoggerTable();  // the Logger Setup menu
// The survey parameter menu: 0 Survey Setup, 1..10 a preset, -1 New Line,
// -2 New Station. Returns 1 when it was accepted (F1), 0 when cancelled.
int setupSurveyTable(int n);
void presetSetup();  // the Preset Setups menu
