// Screenshots: the visible screen, 8x8 pixels a cell, in the CGA colours.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/font8x8.h"
#include "platform/frontend.h"
#include "sim_machine.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  // The colours of one 8x8 cell.
  std::vector<uint32_t> cell(int row, int col) const {
    std::vector<uint32_t> v;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) v.push_back(at(col * 8 + x, row * 8 + y));
    return v;
  }
};

bool readPng(const std::string& path, Picture& pic) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  pic.width = static_cast<int>(img.width);
  pic.height = static_cast<int>(img.height);
  pic.rgb.resize(PNG_IMAGE_SIZE(img));
  return png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr) != 0;
}

bool all(const std::vector<uint32_t>& v, uint32_t c) {
  for (uint32_t x : v)
    if (x != c) return false;
  return true;
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(pc::kConsoleFontPath, R_OK) != 0)
      GTEST_SKIP() << pc::kConsoleFontPath << " is missing";
  }
  std::string shoot() {
    std::string path = m.path("shot.png"), error;
    EXPECT_TRUE(pc::writeScreenshot(path, &error)) << error;
    return path;
  }
  SimMachine m;
};

constexpr uint32_t kBlack = 0x000000, kGrey = 0xAAAAAA, kYellow = 0xFFFF55, kBlue = 0x0000AA;

TEST_F(Screenshot, DrawsTheVisibleCellsInTheirColours) {
  pc::setDisplay(40, 25, 40, 25, 1);
  pc::clrscr();
  pc::gotoxy(1, 1);
  pc::textattr(0x70);
  pc::cputs(" A");
  pc::textattr(7);
  pc::putch(219);  // full block
  pc::putch(196);  // horizontal line
  pc::putch('A');
  pc::textattr(0x1E);
  pc::putch(219);
  pc::putch(' ');
  pc::gotoxy(40, 25);
  pc::textattr(7);
  pc::putch(219);  // the last cell is there too

  Picture pic;
  ASSERT_TRUE(readPng(shoot(), pic));
  ASSERT_EQ(pic.width, 320);
  ASSERT_EQ(pic.height, 200);
  EXPECT_TRUE(all(pic.cell(0, 0), kGrey));    // reverse blank
  EXPECT_TRUE(all(pic.cell(0, 2), kGrey));    // block in light grey on black
  EXPECT_TRUE(all(pic.cell(0, 6), kBlue));    // blank on blue
  EXPECT_TRUE(all(pic.cell(0, 5), kYellow));  // block in yellow
  EXPECT_TRUE(all(pic.cell(1, 0), kBlack));   // plain blank
  EXPECT_TRUE(all(pic.cell(24, 39), kGrey));

  // The line lies across the middle of its cell, its top and bottom rows dark.
  auto line = pic.cell(0, 3);
  int litRows = 0;
  for (int y = 0; y < 8; ++y) {
    int lit = 0;
    for (int x = 0; x < 8; ++x) lit += line[y * 8 + x] == kGrey;
    EXPECT_TRUE(lit == 0 || lit == 8) << "row " << y;
    litRows += lit == 8;
  }
  EXPECT_GE(litRows, 1);
  EXPECT_EQ(line[0], kBlack);
  EXPECT_EQ(line[63], kBlack);

  // "A" in reverse video is the same glyph as "A" in normal video, inverted.
  auto rev = pic.cell(0, 1), normal = pic.cell(0, 4);
  int ink = 0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(rev[i] == kBlack, normal[i] == kGrey) << "pixel " << i;
    ink += normal[i] == kGrey;
  }
  EXPECT_GT(ink, 8);
  EXPECT_LT(ink, 40);
}

TEST_F(Screenshot, ShowsOnlyTheVisiblePartOfTheScreen) {
  pc::setDisplay(80, 25, 24, 16, 3);
  pc::clrscr();
  pc::gotoxy(24, 16);
  pc::putch(219);
  pc::putch(219);  // column 25: off the field computer's display
  Picture pic;
  ASSERT_TRUE(readPng(shoot(), pic));
  EXPECT_EQ(pic.width, 192);
  EXPECT_EQ(pic.height, 128);
  EXPECT_TRUE(all(pic.cell(15, 23), kGrey));
}

TEST_F(Screenshot, EveryCharacterHasAGlyphOfItsOwn) {
  std::string error;
  const pc::Font8x8* font = pc::consoleFont(&error);
  ASSERT_TRUE(font) << error;
  const uint8_t* unknown = font->glyphFor(U'\uFFFD');
  for (int ch = 1; ch < 255; ++ch) {
    if (ch == ' ') continue;
    const uint8_t* g = font->cp437Glyph(static_cast<unsigned char>(ch));
    int ink = 0;
    for (int r = 0; r < 8; ++r) ink += g[r];
    EXPECT_NE(ink, 0) << "character " << ch;
    if (ch != 4) {  // the font draws U+FFFD as the diamond
      EXPECT_NE(g, unknown) << "character " << ch;
    }
  }
}

TEST_F(Screenshot, FailsClearlyWhenTheFileCannotBeWritten) {
  std::string error;
  EXPECT_FALSE(pc::writeScreenshot(m.path("no/such/dir/shot.png"), &error));
  EXPECT_NE(error.find("no/such/dir/shot.png"), std::string::npos) << error;
}

}  // namespace
