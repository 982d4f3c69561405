/*
 * Carries the survey globals into an editable table and back. fillSurveyTable makes the texts,
 * numbers and option indexes; the row functions turn a row and logging mode into a label, field or
 * option; setEditedText, stepOption and stepMode change only the table or option passed to them;
 * storeSurveyTable writes the result to the globals. New Line is the exception, as filling for it
 * already changes the line name and number in the globals. The rate row has a separate field for
 * each mode, so stepping through the modes loses no value.
 */
#include "settings/survey_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/logging_run.h"
#include "core/model.h"
#include "core/reading_decode.h"
#include "core/survey_setup.h"
#include "records/station_count.h"
#include "screen/editors.h"
#include "settings/survey_limits.h"
#include "settings/value_text.h"

namespace {

const char* const kModeNames[3] = {"Auto", "Wheel", "Manual"};
const char* const kRateLabels[3] = {"Reading/s:", "Wheel Inc:", "Samp/Rdg :"};
const char* const kComponents[3] = {"Both", "Inphase", "Conduct."};
const char* const kDipoles[3] = {"Vertical", "Horizontal", "Both"};
const char* const kDipolesVx95[3] = {"N/A     ", "Horizontal", "Both"};
const char* const kSeparations[6] = {"Ver-10 m", "Ver-20 m", "Ver-40 m",
                                     "Hor-10 m", "Hor-20 m", "Hor-40 m"};
const char* const kSeparationNumbers[6] = {"1", "2", "3", "4", "5", "6"};
const char* const kSequences[2] = {"Alternate", "One Way"};
// Opposite directions sit at indexes that add up to 3 (West 0 and East 3, South 1 and North 2);
// proposeNextLine relies on this order to turn round.
const char* const kDirections[4] = {"West", "South", "North", "East"};
const char* const kSigns[2] = {"Negative", "Positive"};

// The texts of the menu that differ by model (the mode row's label is the
// model's own, MeterModel::surveyModeLabel).
struct ModelTexts {
  const char* dipoleLabel;
  const char* const* dipoles;        // in Auto and Wheel mode
  const char* const* manualDipoles;  // in Manual mode
};
constexpr ModelTexts kPlainTexts = {"Dipole   :", kDipoles, kDipoles};
constexpr ModelTable<ModelTexts> kModelTexts({
    {ModelId::VX42MK2, kPlainTexts},
    {ModelId::VX42SH, kPlainTexts},
    {ModelId::VX57B, kPlainTexts},
    {ModelId::VX57D, kPlainTexts},
    {ModelId::VX57, kPlainTexts},
    {ModelId::VX57JD, kPlainTexts},
    {ModelId::VX46, {"Config.  :", kSeparations, kSeparationNumbers}},
    {ModelId::VX95, {"Dipole   :", kDipolesVx95, kDipolesVx95}},
    {ModelId::FLO42, kPlainTexts},
});

const ModelTexts& modelTexts() {
  return kModelTexts[thisModel().id];
}

// stepMode compares the returned pointers to learn whether the texts change with the mode, so a
// model with one list for both must give the same pointer.
const char* const* dipoleNames(int mode) {
  return mode == kModeManual ? modelTexts().manualDipoles : modelTexts().dipoles;
}

// text into size bytes, cut to fit.
void copyText(char* dest, size_t size, const char* text) {
  // size must be at least 1, as one byte goes to the terminator and size - 1 would wrap at 0.
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(dest, text, n);
  dest[n] = 0;
}

// A number into a field's text, cut to the cells of the value.
void setNumber(Field& f, const char* format, double shown, double value) {
  // snprintf counts the terminator in its size, so kValueCells characters remain. Only the text is
  // cut; value keeps the full number.
  std::snprintf(f.text, kValueCells + 1, format, shown);
  f.value = value;
}

// value is the number the setup stores, which in Auto is not the one shown: a time increment of
// 0.5 s reads "2.00" readings per second. It must not be zero there.
void setRateText(Field& f, int mode, double value) {
  if (mode == kModeAuto)
    setNumber(f, "%.2f", 1.0 / value, value);
  else if (mode == kModeWheel)
    setNumber(f, "%.3f", value, value);
  else
    setNumber(f, "%-3.0f", std::trunc(value), value);
}

Option option(const char* const* names, int16_t count, int16_t index, OptionRange r) {
  return {names, count, index, r.lowest, r.highest};
}
Option option(const char* const* names, int16_t count, int16_t index) {
  return option(names, count, index, {0, static_cast<int16_t>(count - 1)});
}

// New Line: the next line of the survey is proposed.
void proposeNextLine(SurveyTable& t) {
  SurveySetup& s = survey;
  // The ending line's name is saved before surLine is overwritten below.
  std::memcpy(t.lastLine, s.surLine, sizeof t.lastLine);
  // The sum is taken in double: in float the name would show the float's
  // rounding ("0.30000001" after 0.2 and 0.1).
  const double next = fieldValue(s.surLine) + static_cast<double>(s.lineInc);
  s.surveyLine = static_cast<float>(next);
  lineNameOf(next, s.surLine);
  copyText(t.line.text, sizeof s.surLine, s.surLine);
  if (s.sequence != 0) return;  // One Way: only the name changes
  // Alternate: the next line is walked back from where this one ended.
  if (t.direction.index >= 0 && t.direction.index <= 3)
    t.direction.index = static_cast<int16_t>(3 - t.direction.index);
  // Walking back reverses the increment: Manual negates the number, the other modes flip the sign
  // option between 0 and 1. Only the table changes here; the global increment stays until the
  // table is stored.
  if (t.mode == kModeManual)
    setNumber(t.manualInc, "%.2f", -static_cast<double>(s.stationInc), -s.stationInc);
  else
    t.sign.index = static_cast<int16_t>(1 - t.sign.index);
  setNumber(t.start, "%.2f", s.currStation, s.currStation);
}

}  // namespace

// Eight significant digits first: they hide the float rounding of the
// increment ("0.3" after 0.2 and 0.1, not "0.30000001"). A number of nine
// digits is then written plainly, with as many decimals as fit, since the
// short exponent form ("1.235e+08") would read back as another line. What
// fits no other way gets fewer significant digits.
void lineNameOf(double v, char* name) {
  char text[400];
  int n = std::snprintf(text, sizeof text, "%.8g", v);
  // An 'e' marks the exponent form, and the 'n' catches "nan" and "inf", so neither counts as a
  // plain number.
  const bool plain = n > 0 && !std::strpbrk(text, "eEn");
  // Tries fixed notation from eight decimals down until nine characters suffice: 123456789 fits
  // with no decimals, and -12345.678, ten characters long, becomes "-12345.68".
  if (!(plain && n <= 9) && std::fabs(v) >= 1 && std::fabs(v) < 1e9) {
    for (int decimals = 8; decimals >= 0; --decimals) {
      n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
      if (n <= 0 || n > 9) continue;
      // Zeros are trimmed only after a decimal point; without decimals they belong to the number,
      // as in 100000000.
      if (decimals > 0) {
        while (text[n - 1] == '0') text[--n] = 0;
        if (text[n - 1] == '.') text[--n] = 0;
      }
      break;
    }
  }
  // Small fractions reach this loop because the fixed form above starts at 1: 0.00012345678 is
  // shortened to four digits, "0.0001235".
  for (int digits = 7; n <= 0 || n > 9; --digits) {
    // If not even one digit fits, name keeps its old content.
    if (digits < 1) return;
    n = std::snprintf(text, sizeof text, "%.*g", digits, v);
  }
  // n is at most 9 here, so the text and its terminator fit the ten bytes of name.
  std::memcpy(name, text, static_cast<size_t>(n) + 1);
}

void fillSurveyTable(SurveyTable& t, int variant) {
  const SurveySetup& s = survey;
  t.variant = variant;
  // An unusable configured mode becomes Auto, which keeps t.mode within 0 to 2 as an index into
  // rate.
  t.mode = modeOffered(s.instrumentModeSav) ? s.instrumentModeSav : kModeAuto;
  setRateText(t.rate[kModeAuto], kModeAuto, s.timeInc);
  setRateText(t.rate[kModeWheel], kModeWheel, s.wheelInc);
  setRateText(t.rate[kModeManual], kModeManual, s.sampperread);
  copyText(t.line.text, sizeof s.surLine, s.surLine);
  // A line is a name, not a number: editing and storing use its text alone.
  t.line.value = 0;
  setNumber(t.lineInc, "%.1f", s.lineInc, s.lineInc);
  setNumber(t.start, "%.2f", s.startStation, s.startStation);
  setNumber(t.manualInc, "%.2f", s.stationInc, s.stationInc);
  t.component = option(kComponents, kComponentOptions, s.component, componentRange(t.mode));
  t.dipole = option(dipoleNames(t.mode), dipoleOptions(), s.dipole, dipoleRange(t.mode));
  t.sequence = option(kSequences, 2, s.sequence);
  t.direction = option(kDirections, 4, s.lineDir);
  // The direction of the increment, by its sign in every mode, so that the
  // option agrees with the increment whatever mode the setup comes from.
  t.sign = option(kSigns, 2, s.stationInc > 0 ? 1 : 0);
  // Must come last, since it replaces the line, start, direction and increment filled in above.
  if (variant == kNewLineMenu) proposeNextLine(t);
}

RowKind rowKind(int row, int mode) {
  switch (row) {
    case kModeRow:
      return RowKind::Mode;
    case kRateRow:
    case kLineRow:
    case kLineIncRow:
    case kStartRow:
      return RowKind::Edit;
    // Outside Manual the mode fixes the size of the increment, so only its sign is left to choose.
    case kStationIncRow:
      return mode == kModeManual ? RowKind::Edit : RowKind::Option;
    default:
      return RowKind::Option;
  }
}

int rowFieldType(int row) {
  switch (row) {
    case kRateRow:
      return kFieldPositive;
    case kLineRow:
      return kFieldName;
    case kStartRow:
      return kFieldSigned;
    case kLineIncRow:
    case kStationIncRow:
      return kFieldNonZero;
    default:
      return kFieldLocked;
  }
}

const char* rowLabel(int row, int mode) {
  // The nullptr entries are rows whose label depends on the model or mode; they are answered
  // before this list is read.
  static const char* const kLabels[kSurveyRows] = {
      nullptr,      nullptr,      "Component:", nullptr,      "Surv Line:",
      "Line Incr:", "Sequence :", "Direction:", "Start Stn:", "Stn Incr :"};
  if (row == kModeRow) return thisModel().surveyModeLabel;
  if (row == kRateRow) return kRateLabels[mode >= 0 && mode <= 2 ? mode : 0];
  if (row == kDipoleRow) return modelTexts().dipoleLabel;
  return row >= 0 && row < kSurveyRows ? kLabels[row] : "";
}

// The station increment row has a field here and a sign in rowOption, whatever the mode; rowKind
// tells which of them applies.
const Field* rowField(const SurveyTable& t, int row) {
  switch (row) {
    case kRateRow:
      return &t.rate[t.mode];
    case kLineRow:
      return &t.line;
    case kLineIncRow:
      return &t.lineInc;
    case kStartRow:
      return &t.start;
    case kStationIncRow:
      return &t.manualInc;
    default:
      return nullptr;
  }
}

Field* rowField(SurveyTable& t, int row) {
  // The cast removes only the const added for this call; t itself is writable.
  return const_cast<Field*>(rowField(static_cast<const SurveyTable&>(t), row));
}

const Option* rowOption(const SurveyTable& t, int row) {
  switch (row) {
    case kComponentRow:
      return &t.component;
    case kDipoleRow:
      return &t.dipole;
    case kSequenceRow:
      return &t.sequence;
    case kDirectionRow:
      return &t.direction;
    case kStationIncRow:
      return &t.sign;
    default:
      return nullptr;
  }
}

Option* rowOption(SurveyTable& t, int row) {
  return const_cast<Option*>(rowOption(static_cast<const SurveyTable&>(t), row));
}

const char* rowText(const SurveyTable& t, int row, int mode) {
  switch (rowKind(row, mode)) {
    case RowKind::Mode:
      return kModeNames[mode >= 0 && mode <= 2 ? mode : 0];
    case RowKind::Edit:
      // The rate text follows the mode passed in, not t.mode, and that mode must be 0 to 2.
      return row == kRateRow ? t.rate[mode].text : rowField(t, row)->text;
    case RowKind::Option: {
      const Option* o = rowOption(t, row);
      return optionText(o->names, o->count, o->index);
    }
  }
  return "";
}

void setEditedText(SurveyTable& t, int row, const char* text) {
  Field* f = rowField(t, row);
  // Leaving early protects the exact number: a time increment of 0.333 s shows as "3.00", and
  // reading that back would store 0.3333.
  if (!f || std::strcmp(f->text, text) == 0) return;
  copyText(f->text, kValueCells + 1, text);
  if (row == kLineRow) return;
  const double typed = fieldValue(text);
  double stored;
  bool limited;
  if (row == kRateRow && t.mode == kModeAuto) {
    stored = timeIncOfRate(typed);
    // stored is in seconds and typed in readings per second, so the limit is judged on typed
    // rather than by comparing the two.
    limited = typed < kMinRate || typed > kMaxRate;
  } else if (row == kRateRow && t.mode == kModeManual) {
    stored = samplesOf(typed);
    // Dropping a fraction counts as limiting, so that 12.7 is shown again as the 12 that is
    // stored.
    limited = stored != typed;
  } else {
    const double max = row == kRateRow      ? kMaxWheelInc
                       : row == kLineIncRow ? kMaxLineInc
                                            : kMaxStation;
    stored = withinMagnitude(typed, max);
    limited = std::fabs(typed) > max;
  }
  f->value = stored;
  // A value the limit changed shows as it is stored.
  if (!limited) return;
  // setRateText turns a time increment back into a rate: 500 typed in Auto is stored as 0.01 s and
  // shows "100.00".
  if (row == kRateRow)
    setRateText(*f, t.mode, stored);
  else
    setNumber(*f, row == kLineIncRow ? "%.1f" : "%.2f", stored, stored);
}

void stepOption(Option& o, int step) {
  int16_t i = o.index;
  if (step > 0) {
    i = i < o.highest ? static_cast<int16_t>(i + 1) : o.lowest;
    // Covers a range that reaches past the list: with three options and a highest of 5, a step
    // right from 2 gives 3 and wraps to 0.
    if (i > o.count - 1) i = 0;
  } else {
    i = i > o.lowest ? static_cast<int16_t>(i - 1) : o.highest;
    if (i < 0) i = static_cast<int16_t>(o.count - 1);
  }
  o.index = i;
}

unsigned stepMode(SurveyTable& t, int step) {
  // Adding 2 modulo 3 steps left without a negative remainder, so Auto goes to Manual. The loop
  // ends because Auto and Wheel are offered on every meter.
  const int old = t.mode;
  // The modes the meter can record in, with wrap-around.
  do t.mode = (t.mode + (step > 0 ? 1 : 2)) % 3;
  while (!modeOffered(t.mode));
  unsigned changed = 1u << kRateRow;
  // Finds the station increment row, which turns from an option into a number or back when Manual
  // is entered or left.
  for (int row = 0; row < kSurveyRows; ++row)
    if (rowKind(row, old) != rowKind(row, t.mode)) changed |= 1u << row;
  // Auto and Wheel share their ranges and dipole names, so the rest matters only when Manual is
  // entered or left.
  if ((old == kModeManual) == (t.mode == kModeManual)) return changed;

  // Leaving Manual mode, a "Both" the new mode does not offer is changed.
  const OptionRange c = componentRange(t.mode), d = dipoleRange(t.mode);
  int16_t component = t.component.index, dipole = t.dipole.index;
  fitMeasureToMode(component, dipole, t.mode);
  if (component != t.component.index) changed |= 1u << kComponentRow;
  if (dipole != t.dipole.index) changed |= 1u << kDipoleRow;
  t.component.index = component;
  t.dipole.index = dipole;
  // The ranges must follow the mode, or stepOption would go on walking the options of the old one.
  t.component.lowest = c.lowest;
  t.component.highest = c.highest;
  t.dipole.lowest = d.lowest;
  t.dipole.highest = d.highest;
  if (dipoleNames(old) != dipoleNames(t.mode)) {
    t.dipole.names = dipoleNames(t.mode);
    changed |= 1u << kDipoleRow;
  }
  return changed;
}

void storeSurveyTable(const SurveyTable& t, bool withMode) {
  SurveySetup& s = survey;
  // Stored ahead of the increment, which is worked out below from instrumentModeSav. Without
  // withMode the configured mode decides it, whatever mode the table holds.
  if (withMode) s.instrumentMode = s.instrumentModeSav = static_cast<int16_t>(t.mode);
  s.timeInc = static_cast<float>(t.rate[kModeAuto].value);
  s.wheelInc = static_cast<float>(t.rate[kModeWheel].value);
  s.sampperread = static_cast<int16_t>(t.rate[kModeManual].value);
  s.component = t.component.index;
  s.dipole = t.dipole.index;
  copyText(s.surLine, sizeof s.surLine, t.line.text);
  s.lineInc = static_cast<float>(t.lineInc.value);
  s.sequence = t.sequence.index;
  s.lineDir = t.direction.index;
  s.startStation = static_cast<float>(t.start.value);
  lineStarted(s, run);
  // Index 0 ("Negative") gives -1 and index 1 gives +1. Manual ignores this sign, as manualInc
  // carries its own; Wheel multiplies it by the wheel increment stored above.
  const float sign = static_cast<float>(t.sign.index * 2 - 1);
  s.stationInc = stationIncrementFor(s.instrumentModeSav, sign, s.wheelInc,
                                     static_cast<float>(t.manualInc.value));
}
