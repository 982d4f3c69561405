// The clocks of the field computer: a millisecond clock, BIOS ticks since
// midnight, DOS date and time (host local time plus an offset that setting
// them moves; the host clock itself is never changed), delay and the speaker.
#pragma once
#include <cstdint>

namespace pc {

struct date {
  int16_t da_year;
  signed char da_day;
  signed char da_mon;
};

struct time {
  unsigned char ti_min;
  unsigned char ti_hour;
  unsigned char ti_hund;
  unsigned char ti_sec;
};

long clock();                        // milliseconds since the program started
long biostime(int cmd, long ticks);  // cmd 0: ticks since midnight (18.2 a second)
void getdate(date* d);
void gettime(time* t);
void setdate(const date* d);
void settime(const time* t);
void delay(unsigned ms);
void sound(unsigned hz);
void nosound();

// A loop that polls until clock() reaches untilMs says so for as long as it
// lives, so that the machine rests until then (or until input) instead of
// waking every few milliseconds for the loop to look.
class ClockWatch {
 public:
  explicit ClockWatch(long untilMs);
  ~ClockWatch();
  ClockWatch(const ClockWatch&) = delete;
  ClockWatch& operator=(const ClockWatch&) = delete;
};

constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // 18.2065
long ticksToMs(long ticks);
void resetClockOffset();  // machine reset: DOS time back to host time

}  // namespace pc
