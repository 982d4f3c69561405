#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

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
  if (fd_ >= 0 && std::fflush(f_) != 0) fail(errno);
}

void Output::fail(int error) {
  if (!failed_) error_ = error ? error : EIO;
  failed_ = true;
}

void Output::write(const char* p, size_t n) {
  if (failed_) return;
  if (fd_ < 0) {
    errno = 0;
    if (std::fwrite(p, 1, n, f_) != n) fail(errno);
    return;
  }
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      fail(w < 0 ? errno : ENOSPC);
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

bool copyStream(std::FILE* from, std::FILE* to) {
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, from)) > 0)
    if (std::fwrite(buf, 1, n, to) != n) return false;
  return !std::ferror(from) && std::fflush(to) == 0;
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

// The digits of m at p; the end. Most whole parts have three digits or
// fewer (a coordinate's degrees, an altitude, a station). Inlined: a part
// of nearly every number.
inline __attribute__((always_inline)) char* digitsAt(char* p, uint64_t m) {
  if (m < 10) {
    *p = static_cast<char>('0' + m);
    return p + 1;
  }
  if (m < 100) {
    std::memcpy(p, kPairs + m * 2, 2);
    return p + 2;
  }
  if (m < 1000) {
    *p = static_cast<char>('0' + m / 100);
    std::memcpy(p + 1, kPairs + m % 100 * 2, 2);
    return p + 3;
  }
  char* const end = p + digitCount(m);
  digitsBefore(end, m);
  return end;
}

constexpr uint64_t tenTo(int n) {
  return n == 0 ? 1 : 10 * tenTo(n - 1);
}

// m (below 10^D) as exactly D digits, leading zeros included, ending at q.
template <int D, typename U>
void exactDigitsBefore(char* q, U m) {
  if constexpr (D > 4 && sizeof(U) == 4) {
    // Two halves, so that each works on a smaller number.
    exactDigitsBefore<4>(q, static_cast<uint32_t>(m % 10000));
    exactDigitsBefore<D - 4>(q - 4, static_cast<uint32_t>(m / 10000));
  } else if constexpr (D >= 2) {
    std::memcpy(q - 2, kPairs + m % 100 * 2, 2);
    exactDigitsBefore<D - 2>(q - 2, static_cast<U>(m / 100));
  } else if constexpr (D == 1) {
    q[-1] = static_cast<char>('0' + m);
  }
}

// The eight decimal digits of m (below 10^8, leading zeros included), one
// a byte, the first digit in the lowest byte: each step splits every lane
// of the word in two (4 + 4 digits, then 2 + 2, then 1 + 1), the quotients
// by multiplying with a reciprocal that is exact in this range.
uint64_t eightDigits(uint32_t m) {
  const uint64_t high4 = m / 10000;
  uint64_t w = high4 | (static_cast<uint64_t>(m - high4 * 10000) << 32);
  uint64_t q = (w * 10486 >> 20) & 0x0000007F0000007Full;  // each lane / 100
  w = q | ((w - q * 100) << 16);
  q = (w * 103 >> 10) & 0x000F000F000F000Full;  // each lane / 10
  return q | ((w - q * 10) << 8);
}

// m / 10^D with its point and D decimals at p; trailing zeros of the
// decimals dropped when trim (and the point with them). The end; up to
// eight bytes past it are overwritten.
template <int D>
char* scaledAt(char* p, uint64_t m, bool trim) {
  constexpr uint64_t kTen = tenTo(D);
  using Low = std::conditional_t<(kTen <= UINT32_MAX), uint32_t, uint64_t>;
  const uint64_t whole = m / kTen;
  const auto low = static_cast<Low>(m - whole * kTen);
  p = digitsAt(p, whole);
  if constexpr (D == 0) {
    return p;
  } else {
    if (trim && low == 0) return p;
    *p++ = '.';
    if constexpr (D <= 8) {
      // The last D of the eight digits, which are low's D digits.
      const uint64_t digits = eightDigits(low) >> (8 * (8 - D));
      const uint64_t text = digits | (0x3030303030303030ull >> (8 * (8 - D)));
      std::memcpy(p, &text, 8);
      // Trailing zeros are the high bytes of digits left zero.
      return p + (trim ? 8 - __builtin_clzll(digits) / 8 : D);
    } else {
      char* end = p + D;
      exactDigitsBefore<D>(end, low);
      if (trim)
        while (end[-1] == '0') --end;
      return end;
    }
  }
}

// |v| scaled by 10^decimals and rounded, written with its point; trailing
// zeros of the decimals dropped when trim. |v| * 10^decimals is below 2^63
// and decimals at most 11 (writeFloat's most, for values from 1e-4).
char* writeScaled(char* p, double v, int decimals, bool trim) {
  const uint64_t m =
      static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[decimals] + 0.5));
  if (v < 0 && m != 0) *p++ = '-';  // no "-0" for a value that rounds to zero
  switch (decimals) {
    case 0:
      return scaledAt<0>(p, m, trim);
    case 1:
      return scaledAt<1>(p, m, trim);
    case 2:
      return scaledAt<2>(p, m, trim);
    case 3:
      return scaledAt<3>(p, m, trim);
    case 4:
      return scaledAt<4>(p, m, trim);
    case 5:
      return scaledAt<5>(p, m, trim);
    case 6:
      return scaledAt<6>(p, m, trim);
    case 7:
      return scaledAt<7>(p, m, trim);
    case 8:
      return scaledAt<8>(p, m, trim);
    case 9:
      return scaledAt<9>(p, m, trim);
    case 10:
      return scaledAt<10>(p, m, trim);
    default:
      return scaledAt<11>(p, m, trim);
  }
}

bool scalable(double v, int decimals) {
  return std::fabs(v) < 1e9 && static_cast<unsigned>(decimals) <= 9;  // false for NaN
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

namespace {
// writeScaled with the decimals known at compile time.
template <int D>
char* scaledOf(char* p, double v, bool trim) {
  if (!scalable(v, D)) return writeFixed(p, v, D);
  const uint64_t m = static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[D] + 0.5));
  if (v < 0 && m != 0) *p++ = '-';
  return scaledAt<D>(p, m, trim);
}
}  // namespace

template <int D>
char* writeFixedOf(char* p, double v) {
  return scaledOf<D>(p, v, false);
}

template <int D>
char* writeRoundedOf(char* p, double v) {
  return scaledOf<D>(p, v, true);
}

// The decimals the columns have.
template char* writeFixedOf<2>(char*, double);
template char* writeFixedOf<8>(char*, double);
template char* writeRoundedOf<2>(char*, double);
template char* writeRoundedOf<3>(char*, double);

char* writeLong(char* p, long v) {
  uint64_t m = static_cast<uint64_t>(v);
  if (v < 0) {
    *p++ = '-';
    m = 0 - m;
  }
  return digitsAt(p, m);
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
  if (!failed_ && std::fflush(f_) != 0) fail(errno);
  return !failed_;
}
