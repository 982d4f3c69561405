/*
 * Drives a logging run on the simulated machine by key presses and reads the plot back from its
 * pixels. The expected side is worked out apart from the screen: strings go through the program's
 * own decoder, and values become rows by the range in cfg. The constructor stores the settings
 * first, toStandBy() then creates the data file, and tick() counts readings in that file, so it
 * needs both toStandBy() and a sending meter before it.
 */
#include "graphic_rig.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/reading_decode.h"
#include "core/survey_setup.h"
#include "edition_under_test.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"

PlotFrame plotFrame() {
  constexpr ComputerTable<PlotFrame> kFrames({
      {ComputerId::Allegro, {17, 175, 287, 319, 25}},
      {ComputerId::Pro4000, {17, 103, 159, 191, 16}},
  });
  return onThisComputer(kFrames);
}

namespace {
// The captions of the graphic screen's first row.
struct Captions {
  const char* standBy;
  const char* recording;
};
constexpr ComputerTable<Captions> kCaptions({
    {ComputerId::Allegro, {"Stand By", " Logging"}},
    {ComputerId::Pro4000, {"STB", "LOG"}},
});
}  // namespace

// The range end cfg.rmax falls on the top border and cfg.rmin on the bottom one, fractions cut
// off. On the Allegro with 0 to 100, the value 75 gives 17 + 25 * 1.58 = 56.5, thus row 56. The
// two ends must differ.
int rowOfValue(float v) {
  const PlotFrame f = plotFrame();
  const float scale = static_cast<float>(f.bottom - f.top) / (cfg.rmax - cfg.rmin);
  return static_cast<int>(f.top + (static_cast<double>(cfg.rmax) - v) * scale);
}

int wideStatus() {
  switch (thisModel().layout) {
    case StringLayout::Vx57B:
      return 0x20 | 0x03;  // range 1000, the larger in-phase factor
    case StringLayout::Vx57D:
    case StringLayout::Vx57:
      return 0x20 | 0x07;  // conductivity, range 1000
    case StringLayout::Vx46:
      return 0x10 | 0x01;  // vertical, 10 m, range 1000
    default:
      return 0x20;  // VX42, VX95: range code 0
  }
}

// Only the text before the first CR is decoded. A slot counts when the string fills it and the run
// also draws its curve.
std::vector<PlottedValue> plottedValues(const std::string& sent) {
  std::string rr = sent.substr(0, sent.find('\r'));
  DecodedReading r =
      decodeReading(rr.c_str(), thisModel(), {survey.component, survey.instrumentModeSav == 2});
  std::vector<PlottedValue> out;
  for (int i = 0; i < 6; ++i)
    if (r.ncivh[i] && run.curve[i]) out.push_back({i, r.civh[i]});
  return out;
}

namespace {
// FLO42 fields are three digits without a sign; the others a sign and four.
bool threeDigitFields() {
  return thisModel().layout == StringLayout::Flo42;
}
int fieldLow() {
  return threeDigitFields() ? 0 : -9999;
}
int fieldHigh() {
  return threeDigitFields() ? 999 : 9999;
}
float valueOf(const std::string& s, int slot) {
  for (auto& p : plottedValues(s))
    if (p.slot == slot) return p.value;
  // NAN compares unequal to everything, so varyingSlot() also picks a slot that the low string
  // fills and the high one does not.
  return NAN;
}
}  // namespace

int varyingSlot() {
  const std::string a = meterString(wideStatus(), fieldLow(), 0);
  const std::string b = meterString(wideStatus(), fieldHigh(), 0);
  for (auto& p : plottedValues(a))
    if (valueOf(b, p.slot) != p.value) return p.slot;
  return -1;
}

std::string stringForValue(float v, int field2) {
  // Values follow the field in a straight line: two probes give the field,
  // a few neighbours the nearest string.
  const int slot = varyingSlot();
  // Fields 0 and 100 are valid in both the three-digit and the signed four-digit format.
  const float a = valueOf(meterString(wideStatus(), 0, field2), slot);
  const float b = valueOf(meterString(wideStatus(), 100, field2), slot);
  // If field 0 reads 0 and field 100 reads 10, a wanted 2.5 gives 25, and fields 22 to 28 are
  // tried.
  const int guess = static_cast<int>(std::lround((v - a) / (b - a) * 100));
  std::string best;
  float bestGap = INFINITY;
  for (int f = guess - 3; f <= guess + 3; ++f) {
    if (f < fieldLow() || f > fieldHigh()) continue;
    std::string s = meterString(wideStatus(), f, field2);
    float gap = std::fabs(valueOf(s, slot) - v);
    // The strict comparison keeps the lower field on a tie. If all candidates lie outside the
    // field's limits, the result stays empty.
    if (gap < bestGap) {
      bestGap = gap;
      best = s;
    }
  }
  return best;
}

float rangeTop() {
  if (thisModel().layout == StringLayout::Flo42) return 5.0f;
  return thisModel().tenfoldRange ? 1000.0f : 100.0f;  // the JD meter reads in steps of 10
}

void saveMode(int mode) {
  // Both copies are set because plottedValues() tells Manual mode by instrumentModeSav.
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  readsurvey(0, 1);
}

void GraphicRig::meterSendsCurrent() {
  current = meterString(wideStatus(), 0, 0);
  // The string is read anew at each sending, so a test changes what the meter sends just by
  // assigning to current.
  meterSends(100, [this](int) { return current; });
}

void GraphicRig::tick() {
  // Counted before the pulse; a count taken afterwards could already include the new reading.
  const size_t before = readingsIn(dataName);
  meter->dsrPulse(m.now() + 150, 30);
  waitForReadings(dataName, before + 1);
  m.advance(100);
}

GraphicRig::GraphicRig(float rmin, float rmax) {
  cfg.displayType = 1;
  cfg.rmin = rmin;
  cfg.rmax = rmax;
  inifile(1);
}

std::string GraphicRig::toStandBy() {
  dataName = createFile();
  logData();
  return dataName;
}

// Graphics must be on as well, so a caption on a text screen does not count.
bool GraphicRig::standBy() const {
  return m.graphicsOn() && m.row(1).find(onThisComputer(kCaptions).standBy) != std::string::npos;
}

bool GraphicRig::recording() const {
  return m.graphicsOn() && m.row(1).find(onThisComputer(kCaptions).recording) != std::string::npos;
}

void GraphicRig::logData() {
  m.press(Key::Down, 3);
  m.press(Key::Enter);
  m.waitUntil([&] { return standBy(); }, 10000, "the graphic Stand-by screen");
}

void GraphicRig::startRecording() {
  m.press(Key::Enter);
  m.waitUntil([&] { return recording(); }, 10000, "the graphic recording screen");
}

void GraphicRig::pause() {
  m.press('p');
  m.waitUntil([&] { return standBy(); }, 10000, "the graphic Stand-by screen");
}

void GraphicRig::exitStandBy() {
  m.press(Key::F5);
  // The question must be on screen before the y is typed, so that the key answers it.
  m.waitUntil([&] { return m.row(plotFrame().lastrow).find("Exit Logging") != std::string::npos; },
              10000, "the exit question");
  m.press('y');
  m.waitForText("Acquiring Data");
}

std::set<int> GraphicRig::gridRows() const {
  // Right of the pen column the grid runs on without curves; the scale
  // labels there are left out.
  const PlotFrame f = plotFrame();
  // Both pen columns are odd, and two further right is odd again: dotted grid rows have their
  // pixels in odd columns, so an even column would show just the solid ones.
  const int x = f.pen + 2, bottomLabel = (f.lastrow - 4) * 8 - 1;
  std::set<int> rows;
  for (int y = f.top + 1; y < f.bottom; ++y) {
    const bool label =
        (y >= f.top + 2 && y < f.top + 10) || (y >= bottomLabel && y < bottomLabel + 8);
    if (!label && m.pixel(x, y) != 0) rows.insert(y);
  }
  return rows;
}

// Pixels on grid rows are dropped even where a curve crosses them, so a curve lying wholly on a
// grid row gives an empty set. Tests should choose values that fall between the grid rows.
std::set<int> GraphicRig::curveRows(int x) const {
  const PlotFrame f = plotFrame();
  const std::set<int> grid = gridRows();
  std::set<int> rows;
  for (int y = f.top + 1; y < f.bottom; ++y)
    if (m.pixel(x, y) != 0 && !grid.count(y)) rows.insert(y);
  return rows;
}
