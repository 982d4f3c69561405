// What the operator reads on the Monitoring screen for a known meter string,
// for the model of each build: the decoder and the value display together.
#include <gtest/gtest.h>

#include "core/build.h"
#include "logging_rig.h"

namespace {

struct Case {
  std::string sent;  // without the line end
  std::string row7;  // frame columns 4.. of rows 7 to 10
  std::string row8;
  std::string gain;  // frame columns 9-12 of row 9 ("" when not shown)
  std::string dip;   // frame columns 10-19 of row 10 ("" when not shown)
};

Case caseForThisBuild() {
  // Every model has its case (a switch without one does not compile).
  switch (thisModel().id) {
    case ModelId::VX42MK2:  // range 10 (code 1), vertical: -1000 x -0.0025, -400 x -0.0025
      return {"T!-1000-0400", "Cond:     2.50 mS/m", "Inph:     1.00 ppt", "  10", "Vertical  "};
    case ModelId::VX42SH:  // the in-phase over 3.35
      return {"T!-1000-0400", "Cond:     2.50 mS/m", "Inph:     0.30 ppt", "  10", "Vertical  "};
    case ModelId::VX57B:  // range 1000: conductivity -250 x -1.0 from the second field, in-phase
                          // -1000 x -0.00288
      return {"T!-1000-0250", "Cond:   250.00 mS/m", "Inph:     2.88 ppt", "1000", "Vertical  "};
    case ModelId::VX57D:  // conductivity, range 100: both fields x -0.1
      return {"T$-0123-0456", "C/V :    12.30 mS/m", "C/H :    45.60 mS/m", " 100", ""};
    case ModelId::VX57:  // conductivity, vertical, range 100
      return {"T$-0123", "Cond:    12.30 mS/m", "                  ", " 100", "Vertical  "};
    case ModelId::VX57JD:  // ten times, gain not shown
      return {"T$-0123", "Cond:   123.00 mS/m", "                  ", "", "Vertical  "};
    case ModelId::VX46:  // vertical, 10 m, range code 4: -1000 x -0.025
      return {"T\x14-1000", "Cond:    25.00 mS/m", "Separation: 10 m", " 100", "Vertical  "};
    case ModelId::VX95:  // range 100: quadrature -100 x -2.5, in-phase -100 x -0.25
      return {"T$-0100-0100", "Quad:    250.0 mV  ", "Inph:     25.0 mV ", " 100", ""};
    case ModelId::FLO42:  // thickness 123 / 100, in-phase 456
      return {"T123 456", "Th  :     1.23 m", "Inph:   456.00 ppt", "", "Vertical  "};
  }
  return {};
}

TEST(Monitoring, ShowsTheValuesOfAKnownString) {
  const Case c = caseForThisBuild();
  LoggingRig rig;
  rig.meterSends(100, [&](int) { return c.sent + "\r\n"; });
  rig.m.start();
  ASSERT_TRUE(rig.m.waitForText("Monitoring"));
  rig.m.press(Key::Enter);
  ASSERT_TRUE(rig.m.waitForFrameRow(7, c.row7.substr(0, 5)));
  rig.m.advance(500);
  EXPECT_EQ(rig.m.frameText(7, 4, static_cast<int>(c.row7.size())), c.row7) << rig.m.dump();
  EXPECT_EQ(rig.m.frameText(8, 4, static_cast<int>(c.row8.size())), c.row8) << rig.m.dump();
  if (!c.gain.empty()) {
    EXPECT_EQ(rig.m.frameText(9, 9, 4), c.gain) << rig.m.dump();
  }
  if (!c.dip.empty()) {
    EXPECT_EQ(rig.m.frameText(10, 10, 10), c.dip) << rig.m.dump();
  }
  if (thisModel().hasStatus) {
    EXPECT_EQ(rig.m.frameText(12, 18, 5), "Mkr:N");
  }
  rig.m.press(Key::F2);
  ASSERT_TRUE(rig.m.waitForText("Terrola Limited"));
}

}  // namespace
