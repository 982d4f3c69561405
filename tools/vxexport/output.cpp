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

// |v| scaled by 10^decimals and rounded, written with its point; trailing
// zeros of the decimals dropped when trim. |v| * 10^decimals is below 2^63.
char* writeScaled(char* p, double v, int decimals, bool trim) {
  uint64_t m = static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[decimals] + 0.5));
  if (v < 0 && m != 0) *p++ = '-';  // no "-0" for a value that rounds to zero
  // The digits of m, at least decimals + 1 of them, the last ones the
  // decimals, in the middle of b: copied out in fixed-size moves (p has
  // room for kNumberRoom bytes).
  char b[48];
  char* const end = b + 24;
  char* q = end;
  while (m >= 100000000) {  // eight digits at a time in 32-bit steps
    auto low = static_cast<uint32_t>(m % 100000000);
    m /= 100000000;
    for (int i = 0; i < 4; ++i) {
      q -= 2;
      std::memcpy(q, kPairs + low % 100 * 2, 2);
      low /= 100;
    }
  }
  auto n = static_cast<uint32_t>(m);
  while (n >= 100) {
    q -= 2;
    std::memcpy(q, kPairs + n % 100 * 2, 2);
    n /= 100;
  }
  if (n >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + n * 2, 2);
  } else {
    *--q = static_cast<char>('0' + n);
  }
  while (end - q <= decimals) *--q = '0';
  char* e = end;
  auto d = static_cast<size_t>(decimals);
  if (trim)
    while (d > 0 && e[-1] == '0') {
      --e;
      --d;
    }
  const auto whole = static_cast<size_t>(e - q) - d;
  std::memcpy(p, q, 24);
  p += whole;
  if (d > 0) {
    *p++ = '.';
    std::memcpy(p, q + whole, 16);
    p += d;
  }
  return p;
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
