#include "records/station_count.h"

int nextPlace(const LoggingRun& run) {
  return run.ireading + 1;
}

void readingRecorded(SurveySetup& setup, LoggingRun& run) {
  run.ireading = static_cast<int16_t>(nextPlace(run));
  if (run.ireading >= run.numofread) {
    if (run.startStationTag == 1) setup.currStation += setup.stationInc;
    run.ireading = 0;
  }
  run.startStationTag = 1;
}

void lineStarted(SurveySetup& setup, LoggingRun& run) {
  setup.currStation = setup.startStation;
  run.startStationTag = 0;
}

void stationSetByHand(SurveySetup& setup, LoggingRun& run, float station) {
  setup.currStation = station;
  run.startStationTag = 0;
}

void fileStarted(LoggingRun& run) {
  run.startStationTag = 0;
}

void placesCleared(LoggingRun& run) {
  run.ireading = 0;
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

ReadingDeletion::ReadingDeletion(SurveySetup& setup, LoggingRun& run) : setup_(setup), run_(run) {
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
