// The name New Line proposes for the next line's number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "settings/survey_table.h"

namespace {

TEST(LineName, PlainWheneverItFits) {
  struct Case {
    double v;
    const char* name;
  };
  const Case cases[] = {
      {8, "8"},
      {0.2 + static_cast<double>(0.1f), "0.3"},  // a float increment's rounding hidden
      {-2.5, "-2.5"},
      {123456790, "123456790"},  // nine digits: never "1.235e+08"
      {100000000, "100000000"},  // never "1e+08"
      {99999999.5, "100000000"},
      {1234.56789, "1234.5679"},
      {-1234.5678, "-1234.568"},
      {12345678.9, "12345679"},
      {1e12, "1e+12"},  // no plain form fits
      {-123456789, "-1.23e+08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    char name[10] = {};
    lineNameOf(c.v, name);
    EXPECT_STREQ(name, c.name);
  }
}

// A name read back and advanced again moves on: it never sticks.
TEST(LineName, ReadBackItAdvances) {
  char name[10] = "123456789";
  for (int i = 0; i < 3; ++i) {
    const double next = std::atof(name) + 1;
    lineNameOf(next, name);
    EXPECT_EQ(std::atof(name), next);
  }
  EXPECT_STREQ(name, "123456792");
}

}  // namespace
