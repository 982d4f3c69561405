// Build-time generator of the CGA glyph table: rasterises the 256 characters
// of code page 437 from the IBM CGA ROM font (an outline font whose contours
// lie on an 8-pixel grid, so that FreeType's monochrome rendering at 8 pixels
// gives the ROM's bitmaps exactly) and writes them as a C++ table. The program
// itself never reads a font file.
//
//   cga_font_gen FONT.ttf OUTPUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/machine/cp437.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "cga_font_gen: %s\n", why.c_str());
  return 1;
}

// Renders one character into rows (eight bytes, the leftmost pixel in the top
// bit); returns an error text, empty on success.
std::string render(FT_Face face, int ascender, char32_t unicode, uint8_t rows[8]) {
  for (int r = 0; r < 8; ++r) rows[r] = 0;
  FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (index == 0) return "the font has no glyph for it";
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
    return "FreeType cannot render it";
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.rows == 0 || bm.width == 0) return "";  // a blank
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return "FreeType did not render it monochrome";
  int top = ascender - face->glyph->bitmap_top, left = face->glyph->bitmap_left;
  if (top < 0 || left < 0 || top + static_cast<int>(bm.rows) > 8 ||
      left + static_cast<int>(bm.width) > 8)
    return "its glyph does not fit an 8 x 8 cell";
  for (unsigned y = 0; y < bm.rows; ++y)
    for (unsigned x = 0; x < bm.width; ++x)
      if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8)))
        rows[top + y] |= static_cast<uint8_t>(0x80 >> (left + x));
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: cga_font_gen FONT.ttf OUTPUT.cpp");
  const std::string fontPath = argv[1], outPath = argv[2];

  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return fail("cannot start FreeType");
  FT_Face face;
  if (FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    return fail("cannot read the font " + fontPath + " (install fonts-pc)");
  }
  std::string error;
  uint8_t glyphs[256][8];
  if (FT_Set_Pixel_Sizes(face, 0, 8)) {
    error = "the font cannot be set to 8 pixels";
  } else {
    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    for (int ch = 0; ch < 256 && error.empty(); ++ch) {
      std::string why =
          render(face, ascender, pc::cp437ToUnicode(static_cast<unsigned char>(ch)), glyphs[ch]);
      if (!why.empty()) error = "character " + std::to_string(ch) + ": " + why;
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!error.empty()) return fail(fontPath + ", " + error);

  // Written beside the target and renamed, so that a failed run leaves no
  // half table for the next build to take as done.
  const std::string tmp = outPath + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  if (!out) return fail("cannot write " + tmp);
  std::fprintf(out,
               "// Made at build time by cga_font_gen from %s; not to be edited.\n"
               "#include \"platform/machine/font8x8.h\"\n\n"
               "namespace pc {\n\n"
               "const uint8_t kCgaGlyphs[256][8] = {\n",
               fontPath.c_str());
  for (int ch = 0; ch < 256; ++ch) {
    std::fprintf(out, "    {");
    for (int r = 0; r < 8; ++r) std::fprintf(out, "0x%02X%s", glyphs[ch][r], r < 7 ? ", " : "");
    std::fprintf(out, "},  // %d\n", ch);
  }
  std::fprintf(out, "};\n\n}  // namespace pc\n");
  if (std::fclose(out) != 0 || std::rename(tmp.c_str(), outPath.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail("cannot write " + outPath);
  }
  return 0;
}
