// Pieces shared by the SVG pictures (profiles, the plan-view map): the
// document's start, coordinates in pixels, text escaped for XML.
#pragma once
#include <string>
#include <vector>

#include "output.h"

// The XML declaration and the opening svg element of a picture.
void putSvgStart(Output& out, double width, double height);
// A coordinate to a tenth of a pixel.
std::string px(double v);
// UTF-8 text with &, <, > and " escaped.
std::string xmlText(const std::string& utf8);

// The width in pixels of a text in the pictures' sans-serif at `size`
// pixels: DejaVu Sans's advances (the widest of the common sans-serif
// fonts, so that what fits there fits in any); a character beyond ASCII
// as wide as the widest.
double textWidth(const std::string& utf8, double size, bool bold = false);
// Of a text's box, how far above and below its baseline it reaches.
constexpr double kAscent = 0.93, kDescent = 0.24;  // of the size

// Round numbers for an axis from lo to hi: steps of 1, 2 or 5 times a
// power of ten, about `wanted` of them; *decimals for writing them.
std::vector<double> roundTicks(double lo, double hi, int wanted, int* decimals);
