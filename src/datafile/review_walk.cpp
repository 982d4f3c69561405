#include "datafile/review_walk.h"

#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "platform/machine/files.h"
#include "records/record_format.h"
#include "records/record_layout.h"
#include "records/record_reader.h"
#include "screen/gen.h"

namespace {

void stepStation(float sign) {
  survey.currStation += sign * survey.stationInc;
}

// Manual mode with several readings per station counts places: once the
// last reading of a station is taken, currStation stands one increment past
// it. Otherwise (one reading per station, in any mode) currStation is the
// station of the last reading, the first after a line start not advanced.
bool countsPlaces() {
  return survey.instrumentModeSav == 2 && run.numofread > 1;
}

// The record in front of pos; false at the start of the file.
bool recordBefore(long pos, char* rec) {
  PcFileSource source(dat.fileptr);
  return pos >= kRecordLength && readRecord(source, pos - kRecordLength, rec);
}

// Station bookkeeping after the walk ended on a reading of place k.
void endedOnReading(int k) {
  if (!countsPlaces()) {
    run.ireading = 0;
    return;
  }
  run.ireading = static_cast<int16_t>(k);
  if (k == run.numofread) {
    stepStation(+1);
    run.ireading = 0;
  }
}

// The walk ended on a comment at pos: the last reading before it decides.
void endedOnComment(long pos) {
  char rec[kRecordLength];
  for (; recordBefore(pos, rec); pos -= kRecordLength) {
    const char kind = rec[0];
    if (startsStation(kind)) break;
    if (isReadingKind(kind)) {
      endedOnReading(placeInStation(kind));
      return;
    }
  }
  run.ireading = 0;
}

}  // namespace

bool askDelete() {
  for (;;) {
    bool extended = false;
    int k = readKey(&extended);
    if (extended) continue;
    if (k == 'D' || k == 'd') return true;
    if (k == 'E' || k == 'e') return false;
  }
}

bool reviewReadings(const ReviewScreen& screen) {
  // The increments the walk takes off the station; the line start gives one
  // back only when something was taken off (the first reading after a line
  // start stood at the start station itself).
  bool takenOff = false;
  if (countsPlaces() && run.ireading == 0) {
    stepStation(-1);  // back to the station whose last reading was taken
    takenOff = true;
  }
  pc::fseek(dat.fileptr, 0, SEEK_END);
  bool ok = true;
  char rec[kRecordLength];
  long pos = pc::ftell(dat.fileptr);
  for (; recordBefore(pos, rec); pos -= kRecordLength) {
    const char kind = rec[0];
    const bool comment = recordKind(kind) == RecordKind::Comment;
    if (startsStation(kind)) {
      screen.lineStart();
      readKey();
      if (takenOff) stepStation(+1);
      run.startStationTag = 0;
      run.ireading = 0;
      pc::fseek(dat.fileptr, 0, SEEK_END);
      return ok;
    }
    if (!isReadingKind(kind) && !comment) continue;
    if (comment)
      screen.comment(rec);
    else
      screen.reading(rec);
    if (!askDelete()) {
      if (comment)
        endedOnComment(pos - kRecordLength);
      else
        endedOnReading(placeInStation(kind));
      pc::fseek(dat.fileptr, 0, SEEK_END);
      return ok;
    }
    ok = markDeleted(pos - kRecordLength) && ok;
    if (comment) continue;
    run.globalVisible = 0;
    if (placeInStation(kind) == 1) {
      stepStation(-1);
      takenOff = true;
    }
  }
  // The start of the file without a line start: nothing more to offer.
  run.ireading = 0;
  pc::fseek(dat.fileptr, 0, SEEK_END);
  return ok;
}
