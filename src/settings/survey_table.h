// The private table of the Survey Setup, preset, New Line and New Station
// menus: filled from the survey globals on entry, changed by the menu's
// keys, stored back on acceptance. No drawing here; survey_menu.cpp shows it.
#pragma once
#include <cstdint>

constexpr int kSurveyRows = 10;
enum SurveyRow {
  kModeRow = 0,
  kRateRow = 1,  // readings per second, wheel increment or samples, by mode
  kComponentRow = 2,
  kDipoleRow = 3,
  kLineRow = 4,
  kLineIncRow = 5,
  kSequenceRow = 6,
  kDirectionRow = 7,
  kStartRow = 8,
  kStationIncRow = 9,
};
enum class RowKind { Mode, Option, Edit };

// Menu variants: 0 Survey Setup, 1..10 a preset, and these two.
constexpr int kNewLineMenu = -1, kNewStationMenu = -2;

// Texts hold ten characters; the editor needs room for nine and a terminator.
constexpr int kValueCells = 10;

// A value as the menu shows and edits it, and the number it stands for. The
// number stays exactly the setup's own until the text is edited, so that a
// value left alone is stored unchanged although its text is rounded.
struct Field {
  char text[kValueCells + 6];
  double value;
};

struct Option {
  const char* const* names;
  int16_t count, index, lowest, highest;
};

struct SurveyTable {
  int variant = 0;
  int mode = 0;   // 0 Auto, 1 Wheel, 2 Manual, as shown
  Field rate[3];  // the rate row in each mode: readings/s, wheel increment, samples
  Field line, lineInc, start, manualInc;
  Option component, dipole, sequence, direction, sign;
  char lastLine[10] = {};  // New Line: the name of the line that ends
};

// Fills the table from the survey globals for the variant; New Line also
// proposes the next line (and changes surLine and surveyLine, as the menu
// shows the new name at once).
void fillSurveyTable(SurveyTable& t, int variant);

// The name New Line gives line number v, in at most nine characters (name
// holds ten bytes): the plain number wherever it fits.
void lineNameOf(double v, char* name);

RowKind rowKind(int row, int mode);
int rowFieldType(int row);  // the editor's field type of an editable row
const char* rowLabel(int row, int mode);
const char* rowText(const SurveyTable& t, int row, int mode);
// The field edited in the table's mode, or nullptr; the option of an
// option row, or nullptr.
const Field* rowField(const SurveyTable& t, int row);
Field* rowField(SurveyTable& t, int row);
const Option* rowOption(const SurveyTable& t, int row);
Option* rowOption(SurveyTable& t, int row);

// The edited text of a row's field. A changed text gives the number it
// stands for, within the menus' limits; when the limit changed it, the text
// shows the limit.
void setEditedText(SurveyTable& t, int row, const char* text);

// Right (+1) or Left (-1) on an option row, over the allowed options.
void stepOption(Option& o, int step);

// Right (+1) or Left (-1) on the mode row. Returns a bit for each row whose
// value or label changed besides the mode row itself.
unsigned stepMode(SurveyTable& t, int step);

// Accept: the table into the survey globals, with the mode shown (Survey
// Setup and presets) or with the configured mode left as it is (New Line).
void storeSurveyTable(const SurveyTable& t, bool withMode);
