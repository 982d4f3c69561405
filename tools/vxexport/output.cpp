#include "output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/machine/cp437.h"

namespace {
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}

void Output::write(const char* p, size_t n) {
  if (!failed_ && std::fwrite(p, 1, n, f_) != n) failed_ = true;
}

void Output::putScaled(double v, int decimals, bool trim) {
  const bool negative = v < 0;
  uint64_t m = static_cast<uint64_t>(std::fabs(v) * kPow10[decimals] + 0.5);
  char b[40];
  char* end = b + sizeof b;
  char* p = end;
  int d = decimals;
  if (trim)
    while (d > 0 && m % 10 == 0) {
      m /= 10;
      --d;
    }
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = 0;
  for (; i + 1 < d; i += 2) {
    p -= 2;
    std::memcpy(p, kPairs + (m % 100) * 2, 2);
    m /= 100;
  }
  if (i < d) {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (d > 0) *--p = '.';
  while (m >= 100) {
    p -= 2;
    std::memcpy(p, kPairs + (m % 100) * 2, 2);
    m /= 100;
  }
  if (m >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + m * 2, 2);
  } else {
    *--p = static_cast<char>('0' + m);
  }
  // No "-0" for a value that rounds to zero.
  bool zero = true;
  for (const char* q = p; q < end && zero; ++q) zero = *q == '0' || *q == '.';
  if (negative && !zero) *--p = '-';
  put(std::string_view(p, static_cast<size_t>(end - p)));
}

void Output::putFloat(float f) {
  const double v = f;
  const double a = std::fabs(v);
  if (a == 0.0) {
    put('0');
    return;
  }
  if (!(a >= 1e-4 && a < 1e9)) {  // outside the meters' ranges, or not finite
    char b[48];
    auto r = std::to_chars(b, b + sizeof b, f, std::chars_format::general, 7);
    put(std::string_view(b, static_cast<size_t>(r.ptr - b)));
    return;
  }
  int digits = 1;  // before the point
  while (digits < 10 && a >= kPow10[digits]) ++digits;
  int decimals = 7 - digits;
  if (a < 1.0) {
    decimals = 7;
    for (double t = 1e-1; a < t; t /= 10) ++decimals;
  }
  putScaled(v, decimals < 0 ? 0 : decimals, true);
}

void Output::putFixed(double v, int decimals) {
  if (std::isfinite(v) && std::fabs(v) < 1e9 && decimals <= 9) {
    putScaled(v, decimals, false);
    return;
  }
  char b[400];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
  put(std::string_view(b, static_cast<size_t>(r.ptr - b)));
}

void Output::putRounded(double v, int decimals) {
  if (std::isfinite(v) && std::fabs(v) < 1e9 && decimals <= 9) {
    putScaled(v, decimals, true);
    return;
  }
  putFixed(v, decimals);
}

void Output::putInt(long v) {
  if (v >= 0 && v < 10) {
    put(static_cast<char>('0' + v));
    return;
  }
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  put(std::string_view(b, static_cast<size_t>(r.ptr - b)));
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
  if (used_) write(buf_, used_);
  used_ = 0;
  if (!failed_ && std::fflush(f_) != 0) failed_ = true;
  return !failed_;
}
