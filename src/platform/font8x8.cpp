/*
 * Turns a PSF console font into 8x8 bitmaps that can be looked up by character and painted into an
 * image of palette indexes. Loading unpacks the file, copies the glyph bytes into one flat array
 * and builds a map from Unicode code point to glyph number; each lookup goes through that map.
 * Drawing converts a code page 437 byte to Unicode, fetches its eight rows and writes a foreground
 * or background index for each pixel. One font object, kept for the life of the program, is shared
 * by the callers of consoleFont.
 */
#include "platform/font8x8.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "platform/cp437.h"

namespace pc {

// The index bits are 1 blue, 2 green, 4 red and 8 bright; entry 6 is the exception, brown (AA5500)
// instead of dark yellow.
const uint32_t kCgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

bool readAll(const std::string& path, std::vector<uint8_t>& data, std::string* error) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files as they are, too
  if (!f) {
    if (error) *error = "cannot read the console font " + path + " (install console-setup-linux)";
    return false;
  }
  uint8_t buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  // gzread gives 0 at the end of the file and a negative number on an error, so the last n tells a
  // whole read from a broken one.
  bool ok = n == 0;
  gzclose(f);
  if (!ok && error) *error = "cannot read the console font " + path;
  return ok;
}

uint32_t le32(const uint8_t* p) {
  // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table; returns its length, 0 if malformed.
int utf8At(const uint8_t* p, const uint8_t* end, char32_t& cp) {
  int len = p[0] < 0x80             ? 1
            : (p[0] & 0xE0) == 0xC0 ? 2
            : (p[0] & 0xF0) == 0xE0 ? 3
            : (p[0] & 0xF8) == 0xF0 ? 4
                                    : 0;
  if (len == 0 || end - p < len) return 0;
  // The mask strips the length bits from the lead byte. For E2 96 BA, E2 & 0F gives 2, then 0x96,
  // then 0x25BA.
  cp = len == 1 ? p[0] : p[0] & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  return len;
}

}  // namespace

bool Font8x8::load(const std::string& path, std::string* error) {
  std::vector<uint8_t> d;
  if (!readAll(path, d, error)) return false;
  auto bad = [&](const char* why) {
    if (error) *error = "the console font " + path + " " + why;
    return false;
  };
  // From here the previous font is gone, and a false return can leave this object partly filled.
  glyphs_.clear();
  index_.clear();
  size_t count, size, offset;
  bool psf2;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    psf2 = false;
    count = d[2] & 0x01 ? 512 : 256;
    size = d[3];
    offset = 4;
    if (!(d[2] & 0x02)) return bad("has no Unicode table");
    // PSF1 glyphs are always 8 pixels wide, so the height alone decides.
    if (size != 8) return bad("is not an 8x8 font");
  } else if (d.size() >= 32 && le32(&d[0]) == 0x864AB572) {
    psf2 = true;
    offset = le32(&d[8]);
    uint32_t flags = le32(&d[12]);
    count = le32(&d[16]);
    size = le32(&d[20]);
    if (!(flags & 1)) return bad("has no Unicode table");
    if (le32(&d[24]) != 8 || le32(&d[28]) != 8 || size != 8) return bad("is not an 8x8 font");
    if (count > 65536) return bad("is damaged");
  } else {
    return bad("is not a PSF font");
  }
  // The offset is tested first so that the subtraction cannot wrap, and dividing avoids overflow
  // in count * size. Size is 8 by now, so never zero.
  if (offset > d.size() || (d.size() - offset) / size < count) return bad("is damaged");
  glyphs_.assign(d.begin() + offset, d.begin() + offset + count * size);

  // The table lists, for each glyph in turn, the characters it shows; a
  // sequence start marker introduces combining sequences, which we skip.
  const uint8_t* p = d.data() + offset + count * size;
  const uint8_t* end = d.data() + d.size();
  for (uint32_t g = 0; g < count && p < end; ++g) {
    bool inSequence = false;
    if (!psf2) {
      for (; end - p >= 2; p += 2) {
        uint16_t u = static_cast<uint16_t>(p[0] | p[1] << 8);
        if (u == 0xFFFF) {
          p += 2;
          break;
        }
        // The flag holds until the glyph's end marker, as sequences follow the single characters.
        // emplace keeps the first glyph when a character is listed twice.
        if (u == 0xFFFE)
          inSequence = true;
        else if (!inSequence)
          index_.emplace(u, g);
      }
    } else {
      while (p < end) {
        if (*p == 0xFF) {
          ++p;
          break;
        }
        // FE and FF never occur in UTF-8, so they are tested before decoding.
        if (*p == 0xFE) {
          inSequence = true;
          ++p;
          continue;
        }
        char32_t cp;
        int len = utf8At(p, end, cp);
        if (len == 0) return bad("has a damaged Unicode table");
        if (!inSequence) index_.emplace(cp, g);
        p += len;
      }
    }
  }
  return true;
}

namespace {
// Code page 437 characters the console font lacks: drawn here, or shown
// with a glyph the font has under a neighbouring code point.
struct ExtraGlyph {
  char32_t unicode;
  uint8_t rows[8];
};
constexpr ExtraGlyph kExtraGlyphs[] = {
    {U'\u20A7', {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta
    {U'\u2310', {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not
    {U'\u221E', {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {U'\u2229', {0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {U'\u2261', {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
};
constexpr char32_t kAliases[][2] = {{U'\u25BA', U'\u25B6'}, {U'\u25C4', U'\u25C0'}};
}  // namespace

// Tries the font, then an alias, a drawn glyph, the replacement character and finally the blank,
// so the result is never null. A pointer into the font's own glyphs lasts until the next load.
const uint8_t* Font8x8::glyphFor(char32_t unicode) const {
  auto it = index_.find(unicode);
  if (it != index_.end()) return &glyphs_[static_cast<size_t>(it->second) * 8];
  for (const auto& a : kAliases)
    if (a[0] == unicode && (it = index_.find(a[1])) != index_.end())
      return &glyphs_[static_cast<size_t>(it->second) * 8];
  for (const auto& g : kExtraGlyphs)
    if (g.unicode == unicode) return g.rows;
  it = index_.find(U'\uFFFD');
  return it != index_.end() ? &glyphs_[static_cast<size_t>(it->second) * 8] : blank_.data();
}

const uint8_t* Font8x8::cp437Glyph(unsigned char ch) const {
  return glyphFor(cp437ToUnicode(ch));
}

const Font8x8* consoleFont(std::string* error) {
  static std::unique_ptr<Font8x8> font;
  std::string failure;
  if (!font) {  // tried again each time: the font may be installed meanwhile
    auto f = std::make_unique<Font8x8>();
    if (f->load(kConsoleFontPath, &failure)) font = std::move(f);
  }
  if (!font && error) *error = failure;
  return font.get();
}

void drawCell(IndexedImage& image, int x, int y, const Font8x8& font, unsigned char ch, uint8_t fg,
              uint8_t bg) {
  const uint8_t* g = font.cp437Glyph(ch);
  for (int r = 0; r < 8; ++r) {
    int py = y + r;
    // Pixels outside the image are skipped, so a cell may hang over an edge: at x = -3 only
    // columns 3 to 7 are drawn.
    if (py < 0 || py >= image.height) continue;
    for (int c = 0; c < 8; ++c) {
      int px = x + c;
      if (px < 0 || px >= image.width) continue;
      image.pixels[static_cast<size_t>(py) * image.width + px] = (g[r] & (0x80 >> c)) ? fg : bg;
    }
  }
}

}  // namespace pc
