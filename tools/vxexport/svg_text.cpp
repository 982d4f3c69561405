/*
 * Makes the small pieces of SVG text: the opening element, rounded coordinates and escaped
 * strings.
 */
#include "svg_text.h"

#include <cstdio>

// The viewBox repeats the width and height, so one drawing unit is one pixel at the picture's own
// size.
void putSvgStart(Output& out, double width, double height) {
  out.put(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"" +
      px(width) + "\" height=\"" + px(height) + "\" viewBox=\"0 0 " + px(width) + " " + px(height) +
      "\" font-family=\"sans-serif\" font-size=\"11\">\n");
}

std::string px(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

std::string xmlText(const std::string& s) {
  std::string out;
  // Going byte by byte keeps UTF-8 whole, as the bytes of multi-byte characters never equal these
  // ASCII signs.
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}
