/*
 * Turns a PNG file into CGA palette indexes through libpng's simplified API, and describes how two
 * such pictures differ. A picture loads completely or not at all, so a comparison works on exact
 * indexes with no tolerance for near colours.
 */
#include "png_picture.h"

#include <png.h>

#include <vector>

std::optional<pc::IndexedImage> readPng(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
  // Set after the header is read, so that libpng converts whatever the file stores to three bytes
  // a pixel, the layout the loop below relies on.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  pc::IndexedImage image(static_cast<int>(img.width), static_cast<int>(img.height));
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Packed as 0xRRGGBB to match the palette: bytes AA, 55, 00 give 0xAA5500.
    uint32_t c = static_cast<uint32_t>(rgb[i * 3]) << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    int index = -1;
    for (int k = 0; k < 16 && index < 0; ++k)
      if (pc::kCgaPalette[k] == c) index = k;
    if (index < 0) return std::nullopt;
    image.pixels[i] = static_cast<uint8_t>(index);
  }
  return image;
}

std::string pictureDifference(const pc::IndexedImage& actual, const pc::IndexedImage& expected) {
  if (actual.width != expected.width || actual.height != expected.height)
    return "the picture is " + std::to_string(actual.width) + " x " +
           std::to_string(actual.height) + ", not " + std::to_string(expected.width) + " x " +
           std::to_string(expected.height);
  int count = 0, fx = -1, fy = -1;
  // Row by row from the top; the count goes up at each difference, but the position is kept at the
  // first.
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (actual.at(x, y) != expected.at(x, y) && count++ == 0) {
        fx = x;
        fy = y;
      }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(fx) + ", " +
         std::to_string(fy) + "): colour " + std::to_string(actual.at(fx, fy)) + ", not " +
         std::to_string(expected.at(fx, fy));
}
