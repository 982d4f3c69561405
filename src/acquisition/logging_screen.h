// The text logging screen, the command bar of the logging run, and the
// mapping of keys to logging commands.
#pragma once
#include "core/logging_run.h"

// Logging commands returned by commandOfKey.
enum LogCommand {
  kCmdNone = -1,
  kCmdExit = 1,
  kCmdComment = 3,
  kCmdPause = 4,
  kCmdResume = 5,
  kCmdNewLine = 6,
  kCmdNewStation = 7,
  kCmdDelete = 8,
  kCmdNewScale = 9,
  kCmdMemory = 10,
  kCmdBattery = 11,
  kCmdStayStandBy = -99,
};

// The whole text logging screen of the state, its command bar included.
void loggingScreen(LoggingState state);
// The command bar of the state, on the screen shown.
void drawCommandBar(LoggingState state);
// The command a key (scan: the extended key's code, 0 for a plain key)
// stands for in the state; a dialog it needs (the exit question) is asked.
int commandOfKey(int key, int scan, LoggingState state);

// Pieces the logging run redraws on its own.
void drawStandByBar();                       // "STAND BY" and the two stand-by legends
void drawGpsStatusLine(LoggingState state);  // frame row 11
void drawPauseText();                        // the pause prompt of the current screen
void drawSampleCounter(int sample);
// True while the graphic logging screen is shown: the display is Graphic and
// the run logs into a data file (Monitoring always shows the text screen).
bool graphicScreenShown(LoggingState state);
// The name of a logging mode by index, safe for any stored value.
const char* modeName(int mode);
