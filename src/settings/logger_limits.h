// What the setup menus can give each logger setting. Settings read from the
// logger settings file are brought within these limits, so that a
// hand-edited file shows in the menus and runs as a file they wrote.
#pragma once

// The settings in cfg as just read: an index outside its menu's list
// becomes the initial value of that setting, except the display type,
// which is taken as the file's layout took it (above 0 Graphic, else Text);
// the graphic range as mendScale leaves it.
void limitLoggerSettings();

// A graphic display range that can be drawn: one that holds two finite
// ends, the lower below the upper, stays as it is (a range set in the file
// by hand need not be one the New Scale dialog gives); an empty or inverted
// one becomes what the dialog makes of it, one without numbers the initial
// 0 .. 100.
void mendScale(float& rmin, float& rmax);

// The graphic display range as the New Scale dialog validates what is typed:
// a span of at least 10 (2 on a thickness meter), large ends rounded out to
// thousands, the ends within -9000 and 99000 and the minimum below the maximum.
void limitScale(float& rmin, float& rmax);
