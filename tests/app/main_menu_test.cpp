// The main menu as an operator meets it, for every edition.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "core/build.h"
#include "core/geometry.h"
#include "edition_under_test.h"
#include "sim_machine.h"

namespace {

// Banner line 1 of each model, on each field computer.
constexpr ModelTable<const char*> kAllegroBanners({
    {ModelId::VX42MK2, " VX42alg  V1.26 "},
    {ModelId::VX42SH, " VX42Salg V1.26 "},
    {ModelId::VX57B, " VX57Balg V1.26 "},
    {ModelId::VX57D, " VX57Dalg V1.26 "},
    {ModelId::VX57, " VX57alg  V1.26 "},
    {ModelId::VX57JD, " VX57JDa  V1.26 "},
    {ModelId::VX46, " VX46alg  V1.26 "},
    {ModelId::VX95, " VX95alg  V1.26 "},
    {ModelId::FLO42, " FLO42alg V1.26 "},
});
constexpr ModelTable<const char*> kPro4000Banners({
    {ModelId::VX42MK2, " VX42pro  V1.26 "},
    {ModelId::VX42SH, " VX42Spro V1.26 "},
    {ModelId::VX57B, " VX57Bpro V1.26 "},
    {ModelId::VX57D, " VX57Dpro V1.26 "},
    {ModelId::VX57, " VX57pro  V1.26 "},
    {ModelId::VX57JD, " VX57JDp  V1.26 "},
    {ModelId::VX46, " VX46pro  V1.26 "},
    {ModelId::VX95, " VX95pro  V1.26 "},
    {ModelId::FLO42, " FLO42pro V1.26 "},
});
constexpr ComputerTable<const ModelTable<const char*>*> kBanners({
    {ComputerId::Allegro, &kAllegroBanners},
    {ComputerId::Pro4000, &kPro4000Banners},
});

// The menu frame's column offset, and banner line 2 (which the FLO42 has of its own).
constexpr ComputerTable<int> kMenuColumn({{ComputerId::Allegro, 8}, {ComputerId::Pro4000, 0}});
constexpr ComputerTable<const char*> kBannerLine2({
    {ComputerId::Allegro, "for Allegro Field PC"},
    {ComputerId::Pro4000, "for Pro4000 Field PC"},
});

std::string expectedLine1() {
  return (*onThisComputer(kBanners))[thisModel().id];
}

TEST(MainMenu, ShowsBannerItemsAndLegend) {
  SimMachine m;
  m.start();
  ASSERT_TRUE(m.waitForText("Terrola Limited"));
  const int col = onThisComputer(kMenuColumn);
  EXPECT_EQ(geo.colmove, col);
  // The frame: corners at frame columns 1 and 24, rows 1 and 16.
  EXPECT_EQ(static_cast<unsigned char>(m.charAt(1, col + 1)), 0xC9);
  EXPECT_EQ(static_cast<unsigned char>(m.charAt(16, col + 24)), 0xBC);
  // Banner line 1 lies on the top border, centred.
  std::string line1 = expectedLine1();
  EXPECT_EQ(m.frameText(1, 5, 16), line1);
  std::string line2 =
      thisModel().id == ModelId::FLO42 ? "for Allegro Field PC" : onThisComputer(kBannerLine2);
  EXPECT_EQ(m.frameText(2, 3, 20), line2);
  EXPECT_EQ(m.frameText(3, 5, 15), "Terrola Limited");
  // Items from frame row 5, the first in reverse video.
  EXPECT_EQ(m.frameText(5, 5, 10), "Monitoring");
  EXPECT_EQ(m.frameAttr(5, 5), 0x70);
  EXPECT_EQ(m.frameAttr(5, 14), 0x70);
  EXPECT_EQ(m.frameAttr(5, 15), 7);
  EXPECT_EQ(m.frameText(12, 5, 4), "Exit");
  // Legend on frame row 15: arrows, "Select ", Enter glyph, "Execute": 18 characters
  // centred from frame column (24 - 18) / 2 + 1 = 4.
  EXPECT_EQ(static_cast<unsigned char>(m.frameText(15, 4, 1)[0]), 24);
  EXPECT_EQ(static_cast<unsigned char>(m.frameText(15, 5, 1)[0]), 25);
  EXPECT_EQ(m.frameText(15, 6, 7), "Select ");
  EXPECT_EQ(static_cast<unsigned char>(m.frameText(15, 13, 1)[0]), 17);
  EXPECT_EQ(static_cast<unsigned char>(m.frameText(15, 14, 1)[0]), 217);
  EXPECT_EQ(m.frameText(15, 15, 7), "Execute");
  EXPECT_EQ(m.frameAttr(15, 4), 0x70);
  EXPECT_EQ(m.frameAttr(15, 5), 0x70);
  EXPECT_EQ(m.frameAttr(15, 6), 7);
  EXPECT_EQ(m.frameAttr(15, 13), 0x70);
}

TEST(MainMenu, UpFromFirstItemHighlightsExit) {
  SimMachine m;
  m.start();
  ASSERT_TRUE(m.waitForText("Monitoring"));
  m.press(Key::Up);
  EXPECT_EQ(m.frameAttr(12, 5), 0x70);
  EXPECT_EQ(m.frameAttr(5, 5), 7);
  m.press(Key::Down);
  EXPECT_EQ(m.frameAttr(5, 5), 0x70);
}

TEST(MainMenu, EscEndsTheProgramAndClearsTheScreen) {
  for (int key : {Key::Esc, Key::F2}) {
    SimMachine m;
    m.start();
    ASSERT_TRUE(m.waitForText("Monitoring"));
    m.press(key);
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_FALSE(m.showsText("Monitoring"));
  }
}

}  // namespace
