#include "display/fixed_text.h"

#include <charconv>
#include <cstddef>

std::string fixedText(float v, int decimals) {
  if (decimals < 0) decimals = 6;
  // Room for any float: a sign, 39 digits before the point, the point, the decimals.
  std::string text(41 + static_cast<size_t>(decimals), '\0');
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, decimals);
  text.resize(static_cast<size_t>(end.ptr - text.data()));
  return text;
}
