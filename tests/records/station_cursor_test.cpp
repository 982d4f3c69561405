// The station walk for a reader stepping both ways through a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/station_walk.h"

namespace {

// Pads a record with blanks to 21 bytes and adds the line feed, so that record r starts at byte r
// * 22, as both loops below rely on.
std::string rec(std::string s) {
  s.resize(21, ' ');
  return s + "\n";
}

std::string line(const char* start, const char* inc) {
  return rec("LLINE") + rec(std::string("B") + start) + rec(std::string("AN      ") + inc) +
         rec("Z");
}

TEST(StationCursor, TheSameStationWhicheverWayTheReaderComes) {
  const std::string file = rec("VX57S   V126GRD0222") + rec("H") + line("5.00", "2.000") +
                           rec("T") + rec("2") + rec("C") + rec("T") + rec("#GPS") + rec("!") +
                           rec("2") + rec("S      50.00") + rec("X") + rec("S      60.00") +
                           rec("C") + rec("T") + rec("2") + rec("T") + line("-1.00", "-0.125") +
                           rec("T") + rec("T") + rec("C") + rec("T");
  // By record after the "H"; the records of a line header are not asked for (kNo).
  const double kNo = 1e9;
  // Only L, B and A are kNo; the Z that closes a line header already answers with the line's
  // start. From 5 in steps of 2, T and 2 share 5 and the next T gives 7. The deleted X after the
  // 50 has 50, and the second T after the 60 gives 62.
  const std::vector<double> want = {kNo, kNo, kNo, 5,  5,  5,      5,      7,    7,
                                    7,   7,   50,  50, 60, 60,     60,     60,   62,
                                    kNo, kNo, kNo, -1, -1, -1.125, -1.125, -1.25};
  BufferSource src(file.data(), file.size());
  const long records = static_cast<long>(file.size() / 22);
  ASSERT_EQ(static_cast<size_t>(records - 2), want.size());
  StationCursor forward(src);
  for (long r = 2; r < records; ++r) {
    double s = 0;
    if (want[static_cast<size_t>(r - 2)] == kNo) continue;
    ASSERT_TRUE(forward.stationAt(r * 22, &s));
    EXPECT_DOUBLE_EQ(s, want[static_cast<size_t>(r - 2)]) << "forward, record " << r;
  }
  // A new cursor, so nothing learnt going forward helps it: it is asked for the last record first,
  // and then for ever earlier ones.
  StationCursor backward(src);
  for (long r = records - 1; r >= 2; --r) {
    double s = 0;
    if (want[static_cast<size_t>(r - 2)] == kNo) continue;
    ASSERT_TRUE(backward.stationAt(r * 22, &s));
    EXPECT_DOUBLE_EQ(s, want[static_cast<size_t>(r - 2)]) << "backward, record " << r;
  }
  double s = 0;
  EXPECT_FALSE(StationCursor(src).stationAt(22, &s));  // before any line
}

}  // namespace
