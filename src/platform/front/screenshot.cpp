/*
 * Turns the current screen into a PNG file through libpng's simplified write interface. Both
 * screenshot functions take the picture before they open a file, then hand the descriptor to
 * writePng, which owns it from then on. One replaces the contents of the path it is given, the
 * other looks for an unused time-stamped name.
 */
#include "platform/front/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/front/frontend.h"
#include "platform/front/screen_picture.h"

namespace pc {

bool writePng(int fd, const IndexedImage& image, std::string* error) {
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The mask keeps the index within 16 colours; an entry 0x123456 gives the bytes 12, 34, 56
    // (hex).
    uint32_t c = kCgaPalette[image.pixels[i] & 15];
    rgb[i * 3] = static_cast<uint8_t>(c >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(c);
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    if (error) *error = std::strerror(errno);
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The zeros mean no conversion to 8 bits and rows packed without gaps, as rgb is laid out.
  bool ok = png_image_write_to_stdio(&png, f, 0, rgb.data(), 0, nullptr) != 0;
  if (!ok && error) *error = png.message;
  png_image_free(&png);
  // Closing flushes buffered data, so a full disk may show only here; an earlier libpng message is
  // kept.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    if (error) *error = std::strerror(errno);
  }
  return ok;
}

bool writeScreenshot(const std::string& path, std::string* error) {
  IndexedImage image = screenImage();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  return writePng(fd, image, error);
}

std::string writeNewScreenshot(const std::string& dir, std::string* error) {
  IndexedImage image = screenImage();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = (dir.empty() ? std::string(".") : dir) + "/screen-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    // O_EXCL tests and creates in one step, so two programs cannot take the same name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      if (error) *error = path + ": " + std::strerror(errno);
      return "";
    }
    if (!writePng(fd, image, error)) {
      ::unlink(path.c_str());
      return "";
    }
    return path;
  }
  if (error) *error = "too many screenshots named " + base + "*";
  return "";
}

}  // namespace pc
