#include "datafile/station_steps.h"

namespace {

char letterFor(int numread) {
  return numread >= 2 && numread <= 6 ? static_cast<char>('0' + numread) : 'T';
}

bool isReadingLetter(char c) {
  return c == 'T' || (c >= '2' && c <= '6');
}

// Backward over a station record: from the record before it back to the
// last reading before it (the target), on to the previous station record
// or the line header, then forward again counting the stations.
StationStep recompute(StationSteps& w, RecordSource& source, long stationPos) {
  char rec[kRecordLength];
  long target = -1;
  long base = -1;
  char baseKind = 0;
  for (long p = stationPos - kRecordLength; p >= 0; p -= kRecordLength) {
    if (!readRecord(source, p, rec)) break;
    const char c = rec[0];
    if (isReadingLetter(c)) {
      if (target < 0) target = p;
    } else if (c == 'Z' || (c == 'S' && target >= 0)) {
      base = p;
      baseKind = c;
      break;
    } else if (c == 'H' && p == kRecordLength) {
      break;  // a file without a line header before its readings
    }
  }
  if (target < 0) return {StationStep::FirstInLine, -1};
  long from = base;
  if (baseKind == 'Z') {
    // The start station of the line, two records before its "Z".
    LineGroup g;
    const long b = base - 2 * kRecordLength;
    if (b >= 0 && readRecord(source, b, rec) && rec[0] == 'B') {
      parseLineRecord(rec, g);
      w.stStn = static_cast<float>(g.startStation);
      from = b;
    }
    w.curStn = w.stStn;
  } else if (baseKind == 'S') {
    StationRecord s;
    readRecord(source, base, rec);
    parseStation(rec, s);
    w.nwStn = static_cast<float>(s.station);
    w.curStn = w.nwStn;
  } else {
    from = target;  // no header: the start station known so far
    w.curStn = w.stStn;
  }
  // Forward from the base to the target, a station on at each last reading
  // of a station, then back the one the target itself added.
  for (long p = from; p <= target; p += kRecordLength) {
    if (!readRecord(source, p, rec)) break;
    if (rec[0] == w.ostatni) w.curStn += w.stInc;
  }
  if (readRecord(source, target, rec) && rec[0] == w.ostatni) w.curStn -= w.stInc;
  return {StationStep::Target, target};
}

}  // namespace

void setReadingsPerStation(StationSteps& w, int numread) {
  w.numread = numread < 1 ? 1 : numread;
  w.ostatni = letterFor(w.numread);
}

void walkLineHeader(StationSteps& w, float startStation, float increment) {
  w.stStn = w.curStn = startStation;
  w.stInc = increment;
  w.lastline = 'Z';
  w.liczT = 1;
  w.liczO = 0;
}

void walkReading(StationSteps& w, char letter) {
  const bool fwd = w.lastkey == kStepForward, back = w.lastkey == kStepBackward;
  if (letter == 'T') {
    if (fwd) ++w.liczT;
    if (back && w.lastline == w.ostatni) --w.liczO;
    if (fwd && w.numread == 1) ++w.liczO;
    if (back && w.numread == 1) --w.liczT;
    if (fwd && w.numread > 1) w.curStn += w.stInc;
    // A comment takes no station: the reading after one is a station on, as
    // the logger numbered it.
    if (fwd && w.numread == 1) w.curStn += w.stInc;
    if (back && w.numread == 1 && w.liczO <= w.liczT) w.curStn -= w.stInc;
  } else {
    if (fwd && letter == w.ostatni) ++w.liczO;
    if (back && w.lastline == w.ostatni) --w.liczO;
    if (back && w.lastline == 'T') --w.liczT;
    if (back && letter == w.ostatni && w.liczO <= w.liczT) w.curStn -= w.stInc;
  }
  w.lastline = letter;
}

void walkComment(StationSteps& w) {
  if (w.lastkey == kStepBackward) {
    if (w.lastline == 'T') --w.liczT;
    if (w.lastline == w.ostatni) --w.liczO;
  }
  w.lastline = 'C';
}

void walkSkipped(StationSteps& w, char as) {
  w.lastline = as;
}

StationStep walkStation(StationSteps& w, float station, RecordSource& source, long pos) {
  StationStep step;
  if (w.lastkey == kStepForward || w.lastkey == kStepStart) {
    w.nwStn = w.curStn = station;
    step.kind = StationStep::Set;
  } else if (w.lastkey == kStepBackward) {
    step = recompute(w, source, pos);
  } else {
    // Straight after another station record: the later one is the station
    // the operator meant.
    w.nwStn = w.curStn = station;
    step.kind = StationStep::Set;
  }
  w.lastline = 'S';
  w.lastkey = kStepAfterStation;
  w.liczT = 1;
  w.liczO = 0;
  return step;
}
