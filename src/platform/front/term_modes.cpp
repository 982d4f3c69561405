#include "platform/front/term_modes.h"

namespace pc {

std::string askMode(int mode) {
  return "\x1b[?" + std::to_string(mode) + "$p";
}

ModeChange setMode(int mode, int answer) {
  if (answer != 2) return {};  // set already, fixed, or not a mode of this terminal
  const std::string m = "\x1b[?" + std::to_string(mode);
  return {m + "h", m + "l"};
}

std::string titleSequence(const TermCaps& caps, const std::string& text, bool utf8) {
  if (caps.titleStart.empty()) return "";
  std::string out = caps.titleStart;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // In UTF-8 the C1 controls are C2 80 .. C2 9F; one of them ends the title.
    const bool c1 =
        utf8 && b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1) ++i;
    out += b < 0x20 || b == 0x7F || c1 || (b >= 0x80 && !utf8) ? '?' : text[i];
  }
  return out + caps.titleEnd;
}

}  // namespace pc
