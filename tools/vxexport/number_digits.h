// The digits of vxexport's numbers, written by hand straight into the
// output buffer (an export writes tens of millions of them), and the
// spellings whose decimals are known when a writer is compiled. These are
// templates in full, not instantiations kept in a list: whatever decimals a
// column asks for is compiled where it is asked for, and a count of decimals
// beyond the quick way's takes the general one.
#pragma once
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Number spellings are written at p with room for kNumberRoom bytes (of
// which the bytes past the number may be overwritten); each returns the end
// of what it wrote.
constexpr size_t kNumberRoom = 400;

namespace number_digits {

inline constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of m (1 for 0).
inline int digitCount(uint64_t m) {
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
inline char* digitsBefore(char* q, uint64_t m) {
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
inline uint64_t eightDigits(uint32_t m) {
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

// Whether v with `decimals` decimals takes the quick way: |v| * 10^decimals
// below 2^63 (false for NaN).
inline bool scalable(double v, int decimals) {
  return std::fabs(v) < 1e9 && static_cast<unsigned>(decimals) <= 9;
}

// v with D decimals, trailing zeros dropped when trim; a value too large
// for the quick way, or more decimals than it takes, as writeFixed has it.
template <int D>
char* scaledOf(char* p, double v, bool trim) {
  static_assert(D >= 0, "a number of decimals");
  if constexpr (D <= 9) {
    if (scalable(v, D)) {
      const uint64_t m =
          static_cast<uint64_t>(static_cast<int64_t>(std::fabs(v) * kPow10[D] + 0.5));
      if (v < 0 && m != 0) *p++ = '-';  // no "-0" for a value that rounds to zero
      return scaledAt<D>(p, m, trim);
    }
  }
  // As writeFixed spells it, trimmed or not (as writeRounded does too).
  return std::to_chars(p, p + kNumberRoom, v, std::chars_format::fixed, D).ptr;
}

}  // namespace number_digits

// A double with exactly D decimals, and rounded to at most D decimals with
// trailing zeros dropped, for D known when compiled (writeFixed and
// writeRounded of output.h for any D).
template <int D>
char* writeFixedOf(char* p, double v) {
  return number_digits::scaledOf<D>(p, v, false);
}
template <int D>
char* writeRoundedOf(char* p, double v) {
  return number_digits::scaledOf<D>(p, v, true);
}
