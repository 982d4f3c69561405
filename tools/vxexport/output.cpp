#include "output.h"

#include <charconv>
#include <cmath>

#include "platform/cp437.h"

void Output::putFloat(float v) {
  if (v == 0.0f) v = 0.0f;  // no "-0"
  char b[32];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 7);
  buf_.append(b, r.ptr);
}

void Output::putFixed(double v, int decimals) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
  std::string_view s(b, static_cast<size_t>(r.ptr - b));
  // No "-0.000" for a value that rounds to zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
  buf_.append(s);
}

void Output::putRounded(double v, int decimals) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
  std::string_view s(b, static_cast<size_t>(r.ptr - b));
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  if (s == "-0") s = "0";
  buf_.append(s);
}

void Output::putInt(long v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  buf_.append(b, r.ptr);
}

std::string Output::utf8(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out.push_back(ch);
      continue;
    }
    if (c < 32 || c == 127) {
      out.push_back('?');
      continue;
    }
    const char32_t u = pc::cp437ToUnicode(c);
    if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

bool Output::flush() {
  if (!buf_.empty() && !failed_) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) failed_ = true;
  }
  buf_.clear();
  if (!failed_ && std::fflush(f_) != 0) failed_ = true;
  return !failed_;
}
