// Which channel slots a logging run draws as curves, and how many readings
// make one station, by model, mode, component and dipole.
#pragma once

void setupCurves();
