// The live station count of a recording run: the station the next reading
// is numbered by (currStation, kept with the survey setup), the readings
// taken at the current station (ireading) and whether a reading was taken
// since the line, station or setup began (startStationTag). These are the
// operations that change it; nothing else writes those three values but
// reading or resetting a survey setup. StationWalk (station_walk.h) counts
// the same way going forward through a file, and the two are tested
// against each other.
//
// The rule. A reading takes the next place in its station (1, shown "T",
// then 2..). With one reading a station, currStation is the station of the
// last reading: the first reading after a line start or a station set by
// hand stands at that station, every later one an increment further on.
// With several readings a station (manual mode), currStation moves an
// increment on once the last reading of a station is taken (after the
// first station of the line), so that it then stands one increment past the
// station whose readings were just completed.
//
// The count works on the setup and the run it is given: it holds no state
// of its own.
#pragma once
#include "core/logging_run.h"
#include "core/survey_setup.h"

// The place in its station of the next reading (1 for the first).
int nextPlace(const LoggingRun& r);
// A reading was recorded at nextPlace(r).
void readingRecorded(SurveySetup& setup, LoggingRun& r);
// A line begins at the setup's start station (a setup stored or put back).
void lineStarted(SurveySetup& setup, LoggingRun& r);
// The operator set the station by hand: the next reading stands there.
void stationSetByHand(SurveySetup& setup, LoggingRun& r, float station);
// A data file begins with a line at the current station: its first reading
// stands there, whatever an earlier run of the session left.
void fileStarted(LoggingRun& r);
// The next reading is the first of its station (a run, a new line or a new
// station begins).
void placesCleared(LoggingRun& r);

// Readings deleted from the end of the line, last first, as the review
// walks back through the file: the count is put back so that the next
// reading is numbered as if the deleted ones had never been taken. The walk
// ends on the reading or comment the operator keeps, at the start of the
// line or of a station set by hand, or at the start of the file.
class ReadingDeletion {
 public:
  ReadingDeletion(SurveySetup& setup, LoggingRun& r);
  // The reading at place (1 for "T") was deleted.
  void deleted(int place);
  // The walk ends on a kept reading at place.
  void keptReading(int place);
  // The walk ends on a kept comment; placeBefore is the place of the last
  // reading before it since the station began, 0 when there is none.
  void keptComment(int placeBefore);
  // The walk ends at the start of the line or of a station set by hand.
  void reachedStationStart();
  // The walk ends at the start of the file, without a line start.
  void reachedFileStart();

 private:
  bool countsPlaces() const;
  void step(float sign);

  SurveySetup& setup_;
  LoggingRun& run_;
  // The count was taken off by at least one increment; the line start gives
  // one back (the first reading after it stood at the start station itself).
  bool takenOff_ = false;
};
