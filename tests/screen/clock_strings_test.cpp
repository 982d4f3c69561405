// The date and time strings: formatting, and setting the clock from an
// edited string with its corrections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/clock.h"
#include "screen/gen.h"
#include "sim_machine.h"

namespace {

TEST(TimeText, FormatsWithLeadingZeros) {
  char s[9];
  timeText(s, pc::time{.ti_min = 5, .ti_hour = 9, .ti_hund = 77, .ti_sec = 7});
  EXPECT_STREQ(s, "09:05:07");
  timeText(s, pc::time{.ti_min = 59, .ti_hour = 23, .ti_hund = 0, .ti_sec = 10});
  EXPECT_STREQ(s, "23:59:10");
}

TEST(DateText, FormatsWithAndWithoutSeparators) {
  char s[11];
  const pc::date march4{.da_year = 2002, .da_day = 4, .da_mon = 3};
  dateText(s, march4, true);
  EXPECT_STREQ(s, "03-04-2002");
  dateText(s, march4, false);
  EXPECT_STREQ(s, "03042002");
  dateText(s, pc::date{.da_year = 2026, .da_day = 31, .da_mon = 12}, true);
  EXPECT_STREQ(s, "12-31-2026");
}

TEST(ClockStrings, OutOfRangeFieldsNeverOverrunTheBuffer) {
  char s[16];
  std::memset(s, '#', sizeof s);
  timeText(s, pc::time{.ti_min = 200, .ti_hour = 255, .ti_hund = 0, .ti_sec = 100});
  EXPECT_STREQ(s, "255:200:");
  EXPECT_EQ(s[9], '#');
  std::memset(s, '#', sizeof s);
  dateText(s, pc::date{.da_year = -12345, .da_day = 99, .da_mon = 12}, true);
  EXPECT_EQ(std::strlen(s), 10u);
  EXPECT_EQ(s[11], '#');
}

TEST(TimeText, SettingCorrectsOutOfRangeFields) {
  struct Case {
    const char* text;
    int hour, minute, second;
  };
  const Case cases[] = {
      {"25:70:99", 0, 0, 0},    {"12:30:45", 12, 30, 45},
      {"23:59:59", 23, 59, 59}, {"-1:60:07", 0, 0, 7},  // -1 is 255 in 8 bits
      {"280:5:07", 0, 0, 7},  // 280 is 24 in 8 bits; position 3 holds ":", read as 0
      {"09:05", 9, 5, 0},     // nothing at position 6 reads as 0
  };
  for (const Case& c : cases) {
    SimMachine m;
    char text[16];
    std::strcpy(text, c.text);
    setTimeFromText(text);
    pc::time t{};
    pc::gettime(&t);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(t.ti_hour, c.hour);
    EXPECT_EQ(t.ti_min, c.minute);
    EXPECT_EQ(t.ti_sec, c.second);
    EXPECT_EQ(t.ti_hund, 0);
  }
}

TEST(DateText, SettingCorrectsMonthAndDayAndPassesTheRestOn) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // The machine starts on 2026-03-05; a date the clock refuses leaves it there.
  const Case cases[] = {
      {"02-30-1999", 1999, 2, 1}, {"13-15-2001", 2001, 1, 15},  {"00-00-2001", 2001, 1, 1},
      {"04-31-2010", 2010, 4, 1}, {"12-31-2010", 2010, 12, 31}, {"02-29-2000", 2000, 2, 29},
      {"02-29-2001", 2026, 3, 5},  // February always allows 29; the clock refuses this one
      {"06-15-1970", 2026, 3, 5},  // the year is passed on unchecked and refused by the clock
  };
  for (const Case& c : cases) {
    SimMachine m;
    char text[16];
    std::strcpy(text, c.text);
    setDateFromText(text);
    pc::date d{};
    pc::getdate(&d);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.da_year, c.year);
    EXPECT_EQ(d.da_mon, c.month);
    EXPECT_EQ(d.da_day, c.day);
  }
}

TEST(ClockStrings, FormattedClockSetsTheSameClock) {
  SimMachine m(SimMachine::localMs(2024, 11, 7, 18, 4, 9));
  pc::date d{};
  pc::time t{};
  pc::getdate(&d);
  pc::gettime(&t);
  char ds[11], ts[9];
  dateText(ds, d, true);
  timeText(ts, t);
  EXPECT_STREQ(ds, "11-07-2024");
  EXPECT_STREQ(ts, "18:04:09");
  std::strcpy(ds, "01-02-2025");
  std::strcpy(ts, "07:08:09");
  setDateFromText(ds);
  setTimeFromText(ts);
  pc::getdate(&d);
  pc::gettime(&t);
  dateText(ds, d, true);
  timeText(ts, t);
  EXPECT_STREQ(ds, "01-02-2025");
  EXPECT_STREQ(ts, "07:08:09");
}

}  // namespace
