/*
 * Formats a float in integer arithmetic: a 24-bit mantissa is scaled by 10^decimals, shifted by
 * the binary exponent, rounded once, and its digits are spelled from the last to the first.
 */
#include "display/fixed_text.h"

#include <cmath>
#include <cstdint>

bool fixedText(float v, int decimals, char* out, int* len) {
  static const uint64_t kScale[] = {1, 10, 100};
  if (!std::isfinite(v) || decimals < 0 || decimals > 2) return false;
  int e = 0;
  const float m = std::frexp(std::fabs(v), &e);
  const uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 24));  // |v| = mant * 2^(e - 24)
  const uint64_t scale = kScale[decimals];
  const uint64_t n = mant * scale;  // below 2^31
  const int shift = e - 24;
  uint64_t q;
  if (shift >= 0) {
    // n is below 2^31, so a shift of up to 30 keeps q within 64 bits.
    if (shift > 30) return false;
    q = n << shift;
  } else if (-shift >= 40) {
    q = 0;  // below a half
  } else {
    const int s = -shift;
    q = n >> s;
    // For 0.125 at two decimals s is 26, q is 12 and rest equals half; 12 is even, so it stays
    // 0.12.
    const uint64_t rest = n & ((uint64_t{1} << s) - 1), half = uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;  // ties to even, as printf
  }
  char digits[32];
  int k = 0;
  uint64_t whole = q / scale, frac = q % scale;
  for (int i = 0; i < decimals; ++i, frac /= 10) digits[k++] = static_cast<char>('0' + frac % 10);
  if (decimals > 0) digits[k++] = '.';
  do {
    digits[k++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  // The sign comes from v, not q: -0.001 at two decimals gives -0.00.
  if (std::signbit(v)) digits[k++] = '-';
  for (int i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
  *len = k;
  return true;
}
