// The review of the last records of a line (Del in Stand-by, on either
// logging screen): from the end of the data file back, one record at a time,
// each reading and comment is offered for deletion until the operator keeps
// one or the walk reaches the start of the line or of a station set by hand.
// Deleted records stay in the file with "X" as their first character. The
// walk keeps the station count (records/station_count.h) in step with what
// is left, so that the next reading is numbered as if the deleted ones had
// never been taken.
//
// The walk reads no keys and draws nothing: the logging screen shows what
// next() stops at and says what becomes of it (screen/review.h).
#pragma once
#include "records/record_layout.h"
#include "records/station_count.h"

enum class ReviewStop {
  Reading,    // a reading: remove() or keep()
  Comment,    // a comment: remove() or keep()
  LineStart,  // the start of the line or of a station set by hand: show it, then finish()
  FileStart,  // the start of the file: the walk is over
};

class ReviewWalk {
 public:
  // Begins at the end of the data file (dat.fileptr).
  ReviewWalk();
  // The next reading or comment back (its record into rec, kRecordLength
  // bytes), or where the walk stops.
  ReviewStop next(char* rec);
  // Deletes what next() stopped at; the walk goes on with next().
  void remove();
  // Keeps what next() stopped at: the walk is over.
  void keep();
  // After the line start was shown: the walk is over.
  void finish();
  // False when the disk refused a deletion (the run should end as on a full
  // disk).
  bool written() const { return ok_; }

 private:
  void end();

  ReadingDeletion count_;
  long pos_;  // where the record next() stopped at begins
  char rec_[kRecordLength] = {};
  bool ok_ = true;
};
