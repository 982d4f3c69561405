// The station arithmetic of a reader stepping through a data file.
#include "datafile/station_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string rec(std::string s) {
  s.resize(21, ' ');
  return s + "\n";
}

// Stepping backward over station records, with two readings a station and
// with two station records in a row.
TEST(StationSteps, BackOverAStationRecord) {
  const std::string file = rec("VX57S   V126GRD0222") + rec("H") + rec("L") + rec("B       5.00") +
                           rec("AN            2.000") + rec("Z") + rec("T") + rec("2") + rec("T") +
                           rec("C") + rec("2") + rec("S      50.00") + rec("S      60.00") +
                           rec("T") + rec("2");
  BufferSource src(file.data(), file.size());
  StationSteps w;
  setReadingsPerStation(w, 2);
  EXPECT_EQ(w.ostatni, '2');
  walkLineHeader(w, 5.0f, 2.0f);
  // Forward over the station records: the later one counts.
  w.lastkey = kStepForward;
  EXPECT_EQ(walkStation(w, 50.0f, src, 11 * 22).kind, StationStep::Set);
  EXPECT_EQ(walkStation(w, 60.0f, src, 12 * 22).kind, StationStep::Set);
  EXPECT_FLOAT_EQ(w.curStn, 60.0f);
  // Backward from the reading after them: the last reading before is the
  // "2" of the line's second station, past the comment.
  w.lastkey = kStepBackward;
  StationStep s = walkStation(w, 60.0f, src, 12 * 22);
  ASSERT_EQ(s.kind, StationStep::Target);
  EXPECT_EQ(s.target, 10 * 22);
  EXPECT_FLOAT_EQ(w.curStn, 7.0f);
  EXPECT_EQ(w.lastkey, kStepAfterStation);
  // A station record with no reading before it in its line.
  const std::string opens = rec("VX57S   V126GRD0000") + rec("H") + rec("L") + rec("B") + rec("A") +
                            rec("Z") + rec("S       1.00") + rec("T");
  BufferSource src2(opens.data(), opens.size());
  w.lastkey = kStepBackward;
  EXPECT_EQ(walkStation(w, 1.0f, src2, 6 * 22).kind, StationStep::FirstInLine);
}

}  // namespace
