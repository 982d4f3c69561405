// The dialogs of the graphic logging screen, drawn in a frame over the
// middle of the plot with the screen area underneath put back afterwards:
// a new display scale, a comment, a new station, the review of the last
// readings, free memory, a full disk, the battery voltage.
#pragma once

enum DisplayOption {
  kOptionScale = 0,     // 1 when a new scale was stored
  kOptionComment = 1,   // 1
  kOptionStation = 2,   // 1 when a station was stored
  kOptionReview = 3,    // 0
  kOptionMemory = 4,    // 1
  kOptionDiskFull = 5,  // 1
  kOptionBattery = 6,   // 1
};

// Runs the dialog of choice and returns its result (above). *written, when
// given, says whether every record the dialog wrote reached the file (false:
// the disk refused one, and the run should end as on a full disk).
int graphDisplayOptions(int choice, bool* written = nullptr);
