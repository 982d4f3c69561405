// The logger settings: the operator's selections that do not belong to a
// survey. Each value is an index into the value list its menu shows.
#pragma once
#include <cstdint>

struct LoggerSettings {
  int16_t unitType = 0;     // 0 meters, 1 feet
  int16_t portType = 0;     // meter port: 0 COM1, 1 COM2
  int16_t audioType = 0;    // 0 No, 1 Yes
  int16_t pauseKey = 0;     // 0 any key, 1 Alt+F1, 2 Ctrl+F5
  int16_t displayType = 0;  // 0 Text, 1 Graphic
  int16_t chte = 1;         // channel display flags of the graphic screen
  int16_t chbl = 1;
  int16_t chthree = 1;
  int16_t chfour = 1;
  int16_t chfive = 1;
  int16_t chsix = 1;
  float rmin = 0.0f;  // graphic display range
  float rmax = 100.0f;
  int16_t stategps = 0;     // 0 Disabled, 1 Enabled
  int16_t portTypeGps = 0;  // 0 COM1, 1 COM2
  int16_t baudgps = 3;      // 1200, 2400, 4800, 9600, 19200
  int16_t databitgps = 1;   // 7, 8
  int16_t paritygps = 0;    // No, Even, Odd
  int16_t stopbitgps = 0;   // 1, 2
};
extern LoggerSettings cfg;
