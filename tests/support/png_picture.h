// PNG pictures in the CGA colours, read back for comparisons with the screen.
#pragma once
#include <optional>
#include <string>

#include "platform/machine/font8x8.h"

// The picture as CGA palette indexes; nothing when the file cannot be read or
// holds a colour that is not one of the sixteen.
std::optional<pc::IndexedImage> readPng(const std::string& path);

// "" when the two pictures are the same pixel for pixel, else what differs.
std::string pictureDifference(const pc::IndexedImage& actual, const pc::IndexedImage& expected);
