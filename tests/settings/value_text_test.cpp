/*
 * Looks up option text by index within a given count, falling back to "?" or the caller's text for
 * a bad index or null list.
 */
#include "settings/value_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(OptionText, IndexOutsideTheListShowsTheFallback) {
  const char* const units[] = {"meters", "feet"};
  EXPECT_STREQ(optionText(units, 2, 0), "meters");
  EXPECT_STREQ(optionText(units, 2, 1), "feet");
  EXPECT_STREQ(optionText(units, 2, 2), "?");
  EXPECT_STREQ(optionText(units, 2, -1), "?");
  EXPECT_STREQ(optionText(units, 2, 7, "      "), "      ");
  EXPECT_STREQ(optionText(nullptr, 2, 0), "?");
}
