// The state of a logging run and its station bookkeeping.
#pragma once
#include <cstdint>

struct LoggingRun {
  int16_t numofread = 1;        // readings per station
  int16_t curve[6] = {};        // channel slots drawn as curves
  int16_t averaging = 0;        // 1: manual mode averages several samples
  int16_t ireading = 0;         // readings taken at the current station
  int16_t startStationTag = 0;  // 1 once a reading was taken after a line, station or survey edit
  int16_t recordState = 0;      // 1 record this reading, 0 not, -1 trigger still held
  int16_t suspendSetting = 0;   // the field computer's suspend setting saved at the start
  int16_t globalVisible = 0;    // 0 until the first point is plotted on a fresh graphic screen
  void* bandImage = nullptr;    // the plot band, saved to scroll it (once taken, kept)
  void* dialogImage = nullptr;  // the graphic screen under its dialogs (the same)
  long commentFullMs = -1;      // clock() when a comment ended itself at its last character
};
extern LoggingRun run;

// What a logging run is doing, passed to every routine of a run.
enum LoggingState : int {
  kMonitoring = 0,  // live values on the screen, no data file
  kRecording = 1,   // each reading taken goes into the data file
  kStandBy = -1,    // the data file is open and nothing is recorded
};

// A comment that ends itself at its last character is often followed by the
// Enter its dialog asks for: an Enter this soon after is taken as that one.
constexpr long kCommentEnterMs = 1000;
