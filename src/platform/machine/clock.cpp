/*
 * Derives the DOS date, time and tick count from the backend's local wall time plus one shared
 * offset. Setting the date or time moves that offset alone, so the millisecond clock, which does
 * not use it, never jumps.
 */
#include "platform/machine/clock.h"

#include <ctime>

#include "platform/machine/machine.h"

namespace pc {

namespace {
int64_t g_offsetMs = 0;  // DOS time minus host local time

int64_t dosWallMs() {
  return backend().localWallMs() + g_offsetMs;
}

constexpr int64_t kDayMs = 86400000;

int64_t floorDiv(int64_t a, int64_t b) {
  // Division in C++ rounds toward zero; this rounds down, so -1 ms falls in second -1 and not in
  // second 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void civil(int64_t wallMs, std::tm* out) {
  std::time_t secs = static_cast<std::time_t>(floorDiv(wallMs, 1000));
  // The wall time is already local, so it is split as UTC to keep a time zone from being applied
  // twice.
  gmtime_r(&secs, out);
}
}  // namespace

void resetClockOffset() {
  g_offsetMs = 0;
}

long ticksToMs(long ticks) {
  return static_cast<long>(ticks * 1000.0 / kTicksPerSecond);
}

long clock() {
  idlePoll();
  return static_cast<long>(backend().nowMs());
}

ClockWatch::ClockWatch(long untilMs) {
  watchClockUntil(untilMs);
}
ClockWatch::~ClockWatch() {
  watchClockUntil(-1);
}

long biostime(int cmd, long ticks) {
  (void)ticks;  // setting the tick counter is not offered
  if (cmd != 0) return 0;
  idlePoll();
  int64_t ms = dosWallMs();
  int64_t ofDay = ms - floorDiv(ms, kDayMs) * kDayMs;
  // One hour past midnight gives 3600 * 18.2065, cut to 65543 ticks.
  return static_cast<long>(ofDay * kTicksPerSecond / 1000.0);
}

void getdate(date* d) {
  std::tm tm{};
  civil(dosWallMs(), &tm);
  d->da_year = static_cast<int16_t>(tm.tm_year + 1900);
  d->da_mon = static_cast<signed char>(tm.tm_mon + 1);
  d->da_day = static_cast<signed char>(tm.tm_mday);
}

void gettime(time* t) {
  int64_t ms = dosWallMs();
  int64_t ofDay = ms - floorDiv(ms, kDayMs) * kDayMs;
  t->ti_hour = static_cast<unsigned char>(ofDay / 3600000);
  t->ti_min = static_cast<unsigned char>(ofDay / 60000 % 60);
  t->ti_sec = static_cast<unsigned char>(ofDay / 1000 % 60);
  t->ti_hund = static_cast<unsigned char>(ofDay / 10 % 100);
}

// A date that does not exist is refused, as DOS refuses it: the clock keeps its date.
void setdate(const date* d) {
  if (d->da_mon < 1 || d->da_mon > 12 || d->da_day < 1 || d->da_year < 1980 || d->da_year > 2099)
    return;
  std::tm tm{};
  tm.tm_year = d->da_year - 1900;
  tm.tm_mon = d->da_mon - 1;
  tm.tm_mday = d->da_day;
  std::time_t wanted = timegm(&tm);
  std::tm check{};
  gmtime_r(&wanted, &check);
  // timegm turns 30 February into a day in March, so a date that comes back changed did not exist.
  if (check.tm_mday != d->da_day || check.tm_mon != d->da_mon - 1) return;
  int64_t ms = dosWallMs();
  int64_t today = floorDiv(ms, kDayMs) * kDayMs;
  // Both values are midnights, so the offset moves by whole days and the time of day stays.
  g_offsetMs += static_cast<int64_t>(wanted) * 1000 - today;
}

void settime(const time* t) {
  if (t->ti_hour > 23 || t->ti_min > 59 || t->ti_sec > 59 || t->ti_hund > 99) return;
  int64_t ms = dosWallMs();
  int64_t ofDay = ms - floorDiv(ms, kDayMs) * kDayMs;
  int64_t wanted = ((t->ti_hour * 60 + t->ti_min) * 60 + t->ti_sec) * 1000LL + t->ti_hund * 10;
  // The date stays too: going from 23:00 to 01:00 moves the offset back 22 hours, not forward two.
  g_offsetMs += wanted - ofDay;
}

void delay(unsigned ms) {
  waitUntil(backend().nowMs() + ms);
}

void sound(unsigned hz) {
  backend().speaker(hz);
}
void nosound() {
  backend().speaker(0);
}

}  // namespace pc
