// Pieces shared by the SVG pictures (profiles, the plan-view map): the
// document's start, coordinates in pixels, text escaped for XML.
#pragma once
#include <string>

#include "output.h"

// The XML declaration and the opening svg element of a picture.
void putSvgStart(Output& out, double width, double height);
// A coordinate to a tenth of a pixel.
std::string px(double v);
// UTF-8 text with &, <, > and " escaped.
std::string xmlText(const std::string& utf8);
