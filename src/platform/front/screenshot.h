// PNG pictures of the field computer's screen, pixel for pixel in its colours
// (the picture of screen_picture.h).
#pragma once
#include <string>

#include "platform/machine/font8x8.h"

namespace pc {

// Writes the image as an RGB PNG to an open file descriptor (which it closes).
bool writePng(int fd, const IndexedImage& image, std::string* error);

// Writes a screenshot to "screen-YYYYMMDD-HHMMSS.png" in directory dir, never
// over an existing file (a suffix "-2", "-3"... makes the name unique).
// Returns the path written, or "" (and a message).
std::string writeNewScreenshot(const std::string& dir, std::string* error);

}  // namespace pc
