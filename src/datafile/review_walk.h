// The review of the last records of a line (Del in Stand-by, on either
// logging screen): from the end of the data file back, one record at a time,
// each reading and comment is offered for deletion until the operator keeps
// one or the walk reaches the start of the line or of a station set by hand.
// Deleted records stay in the file with "X" as their first character. The
// walk keeps the station bookkeeping (currStation, ireading,
// startStationTag) in step with what is left, so that the next reading is
// numbered as if the deleted ones had never been taken.
#pragma once

// How a logging screen shows what the walk meets. A reading or comment is
// shown and the walk then asks for D or E; the line start is shown and the
// walk then waits for a key.
struct ReviewScreen {
  void (*reading)(const char* rec);  // rec: the whole record
  void (*comment)(const char* rec);
  void (*lineStart)();
};

// Walks back from the end of the data file and leaves the file positioned at
// its end. False when the disk refused a deletion (the run should end as on a
// full disk).
bool reviewReadings(const ReviewScreen& screen);

// D, d, E or e, other keys ignored: true for delete.
bool askDelete();
