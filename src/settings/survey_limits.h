// What the survey setup menus can give each survey setting, for the meter
// model of the build. The menus keep what is typed within these limits, and
// a setup read from a file is brought within them, so that a hand-edited
// file shows in the menus and runs as a file the menus wrote: it can never
// hold up a logging run.
#pragma once
#include <cstdint>

#include "core/model.h"  // OptionRange
#include "core/survey_setup.h"

// Logging modes, as the setup files and the mode row number them.
constexpr int kModeAuto = 0, kModeWheel = 1, kModeManual = 2;

// Whether the meter of the build can record in a logging mode: Manual mode
// records at the trigger, which only a meter whose strings carry a status
// character tells (the FLO42's do not). A mode it cannot record in is
// neither offered by the menus nor kept from a file.
bool modeOffered(int mode);

// The component and dipole indexes the menus offer in a logging mode.
OptionRange componentRange(int mode);
OptionRange dipoleRange(int mode);
constexpr int16_t kComponentOptions = 3;
int16_t dipoleOptions();  // 3, or 6 on a meter with three coil separations

// A component and a dipole that the mode does not offer become what a
// change to that mode makes of them: the "Both" component becomes
// "Conduct.", the "Both" dipole "Vertical", any other the nearest index
// offered.
void fitMeasureToMode(int16_t& component, int16_t& dipole, int mode);

// The numbers. Readings per second in Auto mode: slow enough for a key to
// be read at least every 100 s, which the two decimals of the menu can
// still show; samples averaged into a manual reading; and magnitudes that
// keep every value within its ten-character cell of the menu and the
// nine-character station of the logging screen.
constexpr double kMinRate = 0.01, kMaxRate = 100.0;
constexpr int16_t kMaxSamples = 100;
constexpr double kMaxWheelInc = 9999.999;
constexpr double kMaxLineInc = 999999.0;
constexpr double kMaxStation = 999999.0;  // start station, Manual station increment

// The time increment of a rate; a rate outside the limits is taken at the
// nearest limit, one that is no positive number as the slowest rate.
float timeIncOfRate(double readingsPerSecond);
// Samples per reading of a number: its whole part, from 1 to kMaxSamples.
int16_t samplesOf(double v);
// v held within -max .. max.
float withinMagnitude(double v, double max);

// A setup s as just read from its file: every value but the station
// increment. An option outside its list, or a logging mode the meter cannot
// record in, becomes its default in d; a number
// beyond its limit becomes the limit; a number that must not be zero (or
// must be above zero) and is becomes its default in d.
void limitSurveySetup(SurveySetup& s, const SurveySetup& d);
// The station increment a logging mode keeps: in Auto one station a reading
// and in Wheel one wheel increment a tick, both in the direction of sign; in
// Manual the increment given.
float stationIncrementFor(int mode, float sign, float wheelInc, float manual);
// The station increment in distance units, for the logging mode in
// instrumentMode: in Auto mode +1 or -1, in Wheel mode one wheel increment
// either way (by its sign; zero counts up), in Manual mode any number not
// zero within kMaxStation (zero becomes defaultInc).
void limitStationInc(SurveySetup& s, float defaultInc);
