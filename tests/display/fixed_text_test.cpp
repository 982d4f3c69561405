// The reading display's %.*f: printf's text, ties and negative zero,
// infinities and any number of decimals included.
#include "display/fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The float is widened to double without loss, so the digits are those of its exact binary value.
// The longest case here, a negative number of 39 digits with 12 decimals, takes 53 characters and
// fits the buffer.
std::string printed(float v, int decimals) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return buf;
}

TEST(FixedText, SpellsAsPrintfDoes) {
  const float cases[] = {0.0f,
                         -0.0f,
                         0.005f,
                         0.015f,
                         0.125f,
                         -0.125f,
                         2.5f,
                         -2.5f,
                         49.6f,
                         123.455f,
                         0.004f,
                         -0.004f,
                         1e-30f,
                         99.995f,
                         999.5f,
                         65535.5f,
                         1.0e6f,
                         -1.0e6f,
                         3.0e8f,
                         1.5e9f,
                         1e20f,
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::nanf("")};
  // The count starts at -1 because printf takes a negative precision as none given and falls back
  // to six decimals; fixedText has to do the same.
  for (const float v : cases)
    for (int d = -1; d <= 12; ++d) EXPECT_EQ(fixedText(v, d), printed(v, d)) << v << " with " << d;
  EXPECT_EQ(fixedText(-0.0f, 2), "-0.00");
  EXPECT_EQ(fixedText(0.125f, 2), "0.12");  // an exact tie goes to even
  EXPECT_EQ(fixedText(49.6f, 1), "49.6");
}

TEST(FixedText, AgreesWithPrintfOnRandomFloats) {
  std::mt19937 g(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 300000; ++i) {
    uint32_t b = bits(g);
    // Odd rounds keep sign and mantissa but force the exponent field into 100..159, magnitudes
    // from 2^-27 to just under 2^33. Even rounds keep the raw bits, so NaNs, infinities and
    // subnormals can come up too.
    if (i % 2) b = (b & 0x807FFFFFu) | ((100u + b % 60u) << 23);  // mostly the meters' magnitudes
    float v;
    std::memcpy(&v, &b, sizeof v);
    const int d = static_cast<int>(b % 4);
    // Stops at the first mismatch; the bit pattern printed is enough to rebuild the float.
    ASSERT_EQ(fixedText(v, d), printed(v, d)) << "bits " << b << " with " << d << " decimals";
  }
}

}  // namespace
