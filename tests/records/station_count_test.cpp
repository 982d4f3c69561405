// The live station count against the station walk: the same readings, new
// stations and deletions given to both must number every reading alike.
#include "records/station_count.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "records/station_walk.h"

namespace {

// Runs a script on the live count and on the walk over the records the
// logger would have left: "R" a reading, "S<station>" a station set by
// hand, "D<n>" the last n readings deleted (then the one before kept, or
// the station start reached). Returns the station of each live reading as
// the count gave it and as the walk gives it.
struct Numbered {
  std::vector<double> live, walked;
};

Numbered run(const std::string& script, int perStation) {
  SurveySetup setup;
  setup.instrumentModeSav = perStation > 1 ? 2 : 0;
  setup.startStation = 10.0f;
  setup.stationInc = 0.5f;
  LoggingRun run;
  run.numofread = static_cast<int16_t>(perStation);
  lineStarted(setup, run);
  placesCleared(run);

  // The records as the file holds them: a place (1..), 0 for a station
  // record (its value in stations), -1 for a deleted reading.
  struct Rec {
    int place;
    double station;
  };
  std::vector<Rec> file;
  Numbered out;
  std::istringstream in(script);
  std::string tok;
  while (in >> tok) {
    if (tok == "R") {
      const int place = nextPlace(run);
      const bool countsPlaces = perStation > 1;
      const double before = setup.currStation;
      readingRecorded(setup, run);
      // With several readings a station the count moves on after the last
      // of them; with one it stands at the reading's station.
      out.live.push_back(countsPlaces ? before : setup.currStation);
      file.push_back({place, 0});
    } else if (tok[0] == 'S') {
      stationSetByHand(setup, run, std::stof(tok.substr(1)));
      placesCleared(run);
      file.push_back({0, setup.currStation});
    } else if (tok[0] == 'D') {
      int n = std::stoi(tok.substr(1));
      ReadingDeletion deletion(setup, run);
      size_t i = file.size();
      bool ended = false;
      while (i-- > 0 && !ended) {
        Rec& r = file[i];
        if (r.place == 0) {
          deletion.reachedStationStart();
          ended = true;
        } else if (r.place > 0 && n > 0) {
          deletion.deleted(r.place);
          r.place = -1;
          out.live.pop_back();
          --n;
        } else if (r.place > 0) {
          deletion.keptReading(r.place);
          ended = true;
        }
      }
      if (!ended) deletion.reachedStationStart();  // the line's start
    }
  }

  StationWalk w;
  w.startLine(10.0, 0.5);
  for (const Rec& r : file) {
    if (r.place == 0)
      w.setStation(r.station);
    else if (r.place < 0)
      w.deletedReading();
    else
      out.walked.push_back(w.reading(r.place));
  }
  return out;
}

TEST(StationCount, NumbersReadingsAsTheWalkReadsThemBack) {
  const char* const scripts[] = {
      "R R R",          "R R S40 R R", "R S40 S50 R",      "R R R D1 R R",
      "R R R D2 R",     "R R D5 R R",  "R R S40 R R D3 R", "R R R R R D3 R R D1 R",
      "R R S40 D1 R R",  // nothing to delete since the station
  };
  for (int perStation : {1, 2, 4})
    for (const char* s : scripts) {
      const Numbered n = run(s, perStation);
      EXPECT_EQ(n.live, n.walked) << s << " with " << perStation << " readings a station";
    }
}

}  // namespace
