#include "datafile/review_walk.h"

#include <cstring>

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "platform/machine/files.h"
#include "records/record_reader.h"

namespace {

// The record in front of pos; false at the start of the file.
bool recordBefore(long pos, char* rec) {
  PcFileSource source(dat.fileptr);
  return pos >= kRecordLength && readRecord(source, pos - kRecordLength, rec);
}

// The place of the last reading before pos since its station began; 0 when
// there is none.
int placeBefore(long pos) {
  char rec[kRecordLength];
  for (; recordBefore(pos, rec); pos -= kRecordLength) {
    const char kind = rec[0];
    if (startsStation(kind)) break;
    if (isReadingKind(kind)) return placeInStation(kind);
  }
  return 0;
}

// The records held for the next paint go out first: the walk reads the
// file through its own source, and a refusal ends the run (recordsRefused).
long endOfFile() {
  flushRecords();
  pc::fseek(dat.fileptr, 0, SEEK_END);
  return pc::ftell(dat.fileptr);
}

}  // namespace

ReviewWalk::ReviewWalk() : count_(survey, run), pos_(endOfFile()) {}

ReviewStop ReviewWalk::next(char* rec) {
  while (recordBefore(pos_, rec_)) {
    pos_ -= kRecordLength;
    const char kind = rec_[0];
    const bool comment = recordKind(kind) == RecordKind::Comment;
    if (!startsStation(kind) && !isReadingKind(kind) && !comment) continue;
    std::memcpy(rec, rec_, kRecordLength);
    if (startsStation(kind)) return ReviewStop::LineStart;
    return comment ? ReviewStop::Comment : ReviewStop::Reading;
  }
  count_.reachedFileStart();
  end();
  return ReviewStop::FileStart;
}

void ReviewWalk::remove() {
  ok_ = markDeleted(pos_) && ok_;
  if (!isReadingKind(rec_[0])) return;
  run.globalVisible = 0;
  count_.deleted(placeInStation(rec_[0]));
}

void ReviewWalk::keep() {
  if (isReadingKind(rec_[0]))
    count_.keptReading(placeInStation(rec_[0]));
  else
    count_.keptComment(placeBefore(pos_));
  end();
}

void ReviewWalk::finish() {
  count_.reachedStationStart();
  end();
}

void ReviewWalk::end() {
  endOfFile();
}
