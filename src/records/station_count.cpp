#include "records/station_count.h"

int nextPlace(const LoggingRun& r) {
  return r.ireading + 1;
}

void readingRecorded(SurveySetup& setup, LoggingRun& r) {
  r.ireading = static_cast<int16_t>(nextPlace(r));
  if (r.ireading >= r.numofread) {
    if (r.startStationTag == 1) setup.currStation += setup.stationInc;
    r.ireading = 0;
  }
  r.startStationTag = 1;
}

void lineStarted(SurveySetup& setup, LoggingRun& r) {
  setup.currStation = setup.startStation;
  r.startStationTag = 0;
}

void stationSetByHand(SurveySetup& setup, LoggingRun& r, float station) {
  setup.currStation = station;
  r.startStationTag = 0;
}

void fileStarted(LoggingRun& r) {
  r.startStationTag = 0;
}

void placesCleared(LoggingRun& r) {
  r.ireading = 0;
}

// Manual mode with several readings per station counts places: once the
// last reading of a station is taken, currStation stands one increment past
// it. Otherwise (one reading per station, in any mode) currStation is the
// station of the last reading, the first after a line start not advanced.
bool ReadingDeletion::countsPlaces() const {
  return setup_.instrumentModeSav == 2 && run_.numofread > 1;
}

void ReadingDeletion::step(float sign) {
  setup_.currStation += sign * setup_.stationInc;
}

ReadingDeletion::ReadingDeletion(SurveySetup& setup, LoggingRun& r) : setup_(setup), run_(r) {
  if (countsPlaces() && run_.ireading == 0) {
    step(-1);  // back to the station whose last reading was taken
    takenOff_ = true;
  }
}

void ReadingDeletion::deleted(int place) {
  if (place != 1) return;
  step(-1);
  takenOff_ = true;
}

void ReadingDeletion::keptReading(int place) {
  if (!countsPlaces()) {
    run_.ireading = 0;
    return;
  }
  run_.ireading = static_cast<int16_t>(place);
  if (place == run_.numofread) {
    step(+1);
    run_.ireading = 0;
  }
}

void ReadingDeletion::keptComment(int placeBefore) {
  if (placeBefore > 0)
    keptReading(placeBefore);
  else
    run_.ireading = 0;
}

void ReadingDeletion::reachedStationStart() {
  if (takenOff_) step(+1);
  run_.startStationTag = 0;
  run_.ireading = 0;
}

void ReadingDeletion::reachedFileStart() {
  run_.ireading = 0;
}
