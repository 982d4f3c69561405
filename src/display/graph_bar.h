// The texts of the graphic logging screen's top right corner, its status row
// and its last row: what the keys do in Stand-by and while recording, and
// what the logging run says there (samples of an average, resynchronising,
// a lost meter, the question before leaving).
#pragma once
#include "core/logging_run.h"

// The command bar of the graphic screen for the run state (-1 Stand-by,
// 1 Recording).
void graphCommandBar(LoggingState state);
// The last row alone: the pause prompt while recording, else the Stand-by keys.
void graphLastRow(LoggingState state);
void graphPauseText();
void graphSampleCounter(int sample, int samples);
void graphPleaseWait();
// Rings, shows that the meter is lost and waits for a key.
void graphNoConnection();
// Asks whether to leave the run: true for Y or y.
bool graphConfirmExit();
// Clears the reading values when recording resumes.
void graphClearValues();
