// The table of field computers: each entry's screen holds the menu frame,
// the graphic screen and its status row.
#include "core/field_computer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FieldComputers, EachScreenHoldsWhatIsDrawnOnIt) {
  for (int k = 0; k < kComputerCount; ++k) {
    const auto id = static_cast<ComputerId>(k);
    const FieldComputer& c = computerById(id);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(std::strlen(c.bannerLine), 20u);
    EXPECT_LE(c.visibleCols, c.textCols);
    EXPECT_LE(c.visibleRows, c.textRows);
    EXPECT_LE(c.colmove + 24, c.visibleCols);  // the 24-column menu frame
    EXPECT_LE(c.rowmove + 16, c.visibleRows);
    EXPECT_LT(c.lastxpixel, c.graphicsWidth);
    EXPECT_LE(c.lastrow * 8, c.graphicsHeight);
    EXPECT_EQ(c.lastrow, c.visibleRows);
    const StatusRowLayout& s = c.status;
    EXPECT_LE(s.dipoleCol + 2, c.visibleCols);  // "Ver"
    EXPECT_LE(s.gps.sats + 1, c.visibleCols);
    EXPECT_LE(s.gpsDisabled.col + static_cast<int>(std::strlen(s.gpsDisabled.text)) - 1,
              c.visibleCols);
  }
}

}  // namespace
