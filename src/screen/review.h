// The delete review as both logging screens run it: the walk back through
// the data file, with the keys read here and what is shown given by the
// screen: screen.lineStart() (then a key is waited for), screen.comment()
// and screen.reading() with the record parsed (records/record_reader.h),
// each followed by the delete question (yes: delete it and go on).
#pragma once
#include "datafile/review_walk.h"
#include "records/record_reader.h"
#include "screen/gen.h"

// False when the disk refused a deletion.
template <class Screen>
bool runReview(Screen& screen) {
  ReviewWalk walk;
  for (;;) {
    char rec[kRecordLength];
    const ReviewStop stop = walk.next(rec);
    if (stop == ReviewStop::FileStart) break;
    if (stop == ReviewStop::LineStart) {
      screen.lineStart();
      readKey();
      walk.finish();
      break;
    }
    if (stop == ReviewStop::Comment) {
      CommentRecord comment;
      parseComment(rec, comment);
      screen.comment(comment);
    } else {
      ReadingRecord reading;
      parseReading(rec, reading);
      screen.reading(reading);
    }
    if (!askDelete()) {
      walk.keep();
      break;
    }
    walk.remove();
  }
  return walk.written();
}
