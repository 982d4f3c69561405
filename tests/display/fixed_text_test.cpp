// The reading display's own %.*f: the same text as printf, ties and
// negative zero included, and printf's turn where it gives up.
#include "display/fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printed(float v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return buf;
}

// The text fixedText gives, or "" when it leaves v to printf.
std::string spelled(float v, int decimals) {
  char buf[64];
  int len = 0;
  return fixedText(v, decimals, buf, &len) ? std::string(buf, static_cast<size_t>(len)) : "";
}

TEST(FixedText, SpellsAsPrintfDoes) {
  const float cases[] = {0.0f,   -0.0f,    0.005f,   0.015f,  0.125f,  -0.125f, 2.5f,
                         -2.5f,  49.6f,    123.455f, 0.004f,  -0.004f, 1e-30f,  99.995f,
                         999.5f, 65535.5f, 1.0e6f,   -1.0e6f, 3.0e8f,  1.5e9f};
  for (const float v : cases) {
    for (int d = 0; d <= 2; ++d) {
      const std::string got = spelled(v, d);
      if (!got.empty()) {
        EXPECT_EQ(got, printed(v, d)) << v << " with " << d << " decimals";
      }
    }
  }
  EXPECT_EQ(spelled(-0.0f, 2), "-0.00");
  EXPECT_EQ(spelled(0.125f, 2), "0.12");  // an exact tie goes to even
  EXPECT_EQ(spelled(49.6f, 1), "49.6");
}

TEST(FixedText, AgreesWithPrintfOnRandomFloats) {
  std::mt19937 g(7);
  std::uniform_int_distribution<uint32_t> bits;
  int spelledCount = 0;
  for (int i = 0; i < 300000; ++i) {
    uint32_t b = bits(g);
    if (i % 2) b = (b & 0x807FFFFFu) | ((100u + b % 60u) << 23);  // mostly the meters' magnitudes
    float v;
    std::memcpy(&v, &b, sizeof v);
    const int d = static_cast<int>(b % 3);
    const std::string got = spelled(v, d);
    if (got.empty()) continue;
    ++spelledCount;
    ASSERT_EQ(got, printed(v, d)) << "bits " << b << " with " << d << " decimals";
  }
  EXPECT_GT(spelledCount, 100000);
}

TEST(FixedText, LeavesWhatItCannotSpellToPrintf) {
  for (const float v : {std::numeric_limits<float>::infinity(), std::nanf(""), 1e20f})
    EXPECT_EQ(spelled(v, 1), "") << v;
  EXPECT_EQ(spelled(1.0f, 3), "");
}

}  // namespace
