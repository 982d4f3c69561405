/*
 * Makes the pieces the SVG pictures share: the opening tag, coordinates and text as strings,
 * estimated text widths and axis ticks. Nothing is kept between calls. Only putSvgStart writes to
 * the output, and it leaves the svg element open for its caller to close.
 */
#include "svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

// An apostrophe is left as it is, so an attribute holding this text needs double quotes around it.
std::string xmlText(const std::string& s) {
  std::string out;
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

namespace {
// DejaVu Sans's and DejaVu Sans Bold's advance widths of the printable
// ASCII characters, in thousandths of the size.
const unsigned short kAdvance[2][95] = {
    {317,  400, 459, 837, 636, 950, 779, 274, 390, 390, 500, 837, 317, 360, 317, 336,
     636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 336, 336, 837, 837, 837, 530,
     1000, 684, 686, 698, 770, 631, 575, 774, 751, 294, 294, 655, 557, 862, 748, 787,
     603,  787, 694, 634, 610, 731, 684, 988, 685, 610, 685, 390, 336, 390, 837, 500,
     500,  612, 634, 549, 634, 615, 352, 634, 633, 277, 277, 579, 277, 974, 633, 611,
     634,  634, 411, 520, 392, 633, 591, 817, 591, 591, 524, 636, 336, 636, 837},
    {348,  456, 520, 837, 695, 1001, 872, 306,  457, 457, 522, 837, 379, 415,  379, 365,
     695,  695, 695, 695, 695, 695,  695, 695,  695, 695, 399, 399, 837, 837,  837, 580,
     1000, 773, 762, 733, 830, 683,  683, 820,  836, 372, 372, 774, 637, 995,  836, 850,
     732,  850, 770, 720, 682, 812,  773, 1103, 770, 724, 725, 457, 365, 457,  837, 500,
     500,  674, 715, 592, 715, 678,  435, 715,  711, 342, 342, 665, 342, 1041, 711, 687,
     715,  715, 493, 595, 478, 711,  651, 923,  645, 651, 582, 711, 365, 711,  837},
};
}  // namespace

double textWidth(const std::string& s, double size, bool bold) {
  double em = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // UTF-8 continuation bytes, 0x80 to 0xBF, add nothing, so a two-byte letter counts once, as
    // 1.0. At size 11 the text 10 comes to 2 * 0.636 * 11 = 14.0 pixels.
    if (c >= 32 && c < 127)
      em += kAdvance[bold][c - 32] / 1000.0;
    else if (c >= 0xC0 || c < 0x80)  // the first byte of a character beyond ASCII
      em += 1.0;
  }
  return em * size;
}

std::vector<double> roundTicks(double lo, double hi, int wanted, int* decimals) {
  std::vector<double> t;
  *decimals = 0;
  // Written this way round, the test also turns away NaN limits.
  if (!(hi > lo) || wanted < 1) return t;
  // From -4 to 104 with 8 wanted, raw is 13.5 and p is 10; the first of 10, 20, 50, 100 to reach
  // raw is 20, so the ticks are 0, 20 and on to 100.
  const double raw = (hi - lo) / wanted;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  double step = p;
  for (double m : {2.0, 5.0, 10.0})
    if (step < raw) step = p * m;
  *decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // The 1e-9 of a step keeps a tick that rounding puts just outside lo or hi. Values that close to
  // zero become a plain 0, so that no -0 is printed.
  for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step)
    t.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  return t;
}
