#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/machine/cp437.h"

namespace {
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace

Output::Output(std::FILE* f) : f_(f), fd_(::fileno(f)), buf_(new char[kBlock]) {
  // What the stream holds goes first.
  if (fd_ >= 0 && std::fflush(f_) != 0) failed_ = true;
}

void Output::write(const char* p, size_t n) {
  if (failed_) return;
  if (fd_ < 0) {
    if (std::fwrite(p, 1, n, f_) != n) failed_ = true;
    return;
  }
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void Output::drain() {
  if (used_) write(buf_.get(), used_);
  used_ = 0;
}

namespace {

// The number of decimal digits of m (1 for 0).
int digitCount(uint64_t m) {
  static constexpr uint64_t kTen[] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};
  const int bits = 64 - __builtin_clzll(m | 1);
  const int guess = bits * 1233 >> 12;  // floor(log10(2^bits)), at most one too many
  return guess + ((m | 1) >= kTen[guess] ? 1 : 0);
}

// Writes the digits of m right to left, ending at q; returns their start.
char* digitsBefore(char* q, uint64_t m) {
  while (m >= 100) {
    q -= 2;
    std::memcpy(q, kPairs + m % 100 * 2, 2);
    m /= 100;
  }
  if (m >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + m * 2, 2);
  } else {
    *--q = static_cast<char>('0' + m);
  }
  return q;
}

// |v| scaled by 10^decimals and rounded, written with its point; trailing
// zeros of the decimals dropped when trim. |v| * 10^decimals is below 2^63.
// The length is worked out first and the digits go straight to p, right to
// left.
char* writeScaled(char* p, double v, int decimals, bool trim) {
  uint64_t m = static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[decimals] + 0.5));
  if (v < 0 && m != 0) *p++ = '-';  // no "-0" for a value that rounds to zero
  int d = decimals;
  if (trim)
    while (d > 0 && m % 10 == 0) {
      m /= 10;
      --d;
    }
  const int digits = digitCount(m);
  const int whole = digits > d ? digits - d : 1;
  char* const end = p + whole + (d > 0 ? d + 1 : 0);
  char* q = end;
  for (int k = d; k >= 2; k -= 2) {
    q -= 2;
    std::memcpy(q, kPairs + m % 100 * 2, 2);
    m /= 100;
  }
  if (d % 2 == 1) {
    *--q = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (d > 0) *--q = '.';
  digitsBefore(q, m);
  return end;
}

bool scalable(double v, int decimals) {
  return std::isfinite(v) && std::fabs(v) < 1e9 && decimals >= 0 && decimals <= 9;
}

}  // namespace

char* writeFloat(char* p, float f) {
  const double v = f;
  const double a = std::fabs(v);
  if (a == 0.0) {
    *p = '0';
    return p + 1;
  }
  if (!(a >= 1e-4 && a < 1e9))  // outside the meters' ranges, or not finite
    return std::to_chars(p, p + kNumberRoom, f, std::chars_format::general, 7).ptr;
  int digits = 1;  // before the point
  while (digits < 10 && a >= kPow10[digits]) ++digits;
  int decimals = 7 - digits;
  if (a < 1.0) {
    decimals = 7;
    for (double t = 1e-1; a < t; t /= 10) ++decimals;
  }
  return writeScaled(p, v, decimals < 0 ? 0 : decimals, true);
}

char* writeFixed(char* p, double v, int decimals) {
  if (scalable(v, decimals)) return writeScaled(p, v, decimals, false);
  return std::to_chars(p, p + kNumberRoom, v, std::chars_format::fixed, decimals).ptr;
}

char* writeRounded(char* p, double v, int decimals) {
  if (scalable(v, decimals)) return writeScaled(p, v, decimals, true);
  return writeFixed(p, v, decimals);
}

char* writeInt(char* p, long v) {
  // Most are small: a gain, a fix quality, a count of satellites.
  if (v >= 0 && v < 100) {
    if (v < 10) {
      *p = static_cast<char>('0' + v);
      return p + 1;
    }
    std::memcpy(p, kPairs + v * 2, 2);
    return p + 2;
  }
  return std::to_chars(p, p + kNumberRoom, v).ptr;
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
  drain();
  if (!failed_ && std::fflush(f_) != 0) failed_ = true;
  return !failed_;
}
