// The survey parameter menu in its four variants: Survey Setup (0), a preset
// (1 to 10), New Line (-1) and New Station (-2).
#include <cstdio>
#include <cstring>

#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "records/station_count.h"
#include "screen/crt.h"
#include "screen/editors.h"
#include "screen/gen.h"
#include "settings/setup_menus.h"
#include "settings/survey_file.h"
#include "settings/survey_table.h"

namespace {

constexpr int kValueCol = 14, kLabelCol = 3;

int frameRowOf(int row) {
  return 3 + row;
}

bool isPreset(int variant) {
  return variant >= 1 && variant <= 10;
}

// The rows a variant shows and reaches.
int firstRow(int variant) {
  return variant == kNewLineMenu ? kLineRow : variant == kNewStationMenu ? kStartRow : kModeRow;
}
int lastRow(int variant) {
  // New Station has one reachable row, so move() wraps onto it and Up or Down just opens its
  // editor again.
  return variant == kNewStationMenu ? kStartRow : kStationIncRow;
}
int firstDrawnRow(int variant) {
  // New Line and New Station leave out the rows above the line name; drawScreen puts the last line
  // and station figures in the space.
  return variant < 0 ? kLineRow : kModeRow;
}

// The state of one opening of the menu.
struct Menu {
  int variant = 0;
  // Edits stay in this table until accept() or save() copies them to survey, so leaving the menu
  // needs no undo for them.
  SurveyTable t;
  int row = 0;  // the highlighted row
  bool accepted = false;
};

void drawLegends(Menu& m, bool editing) {
  static const char upDown[3] = {24, 25, 0};
  static const char leftRight[3] = {27, 26, 0};
  if (editing) {
    const char* row13[4] = {upDown, "Accept ", "Esc", "Cancel"};
    const char* row15[4] = {"F1", "OK  ", "F2", "Cancel Menu"};
    genlabel(row13, 4, 13);
    genlabel(row15, 4, 15);
    return;
  }
  const char* row13[4] = {upDown, "Select ", leftRight, "to Edit"};
  genlabel(row13, 4, 13);
  if (isPreset(m.variant)) {
    const char* row15[6] = {"F1", "OK ", "F2", "Cancel ", "F3", "Save"};
    genlabel(row15, 6, 15);
  } else {
    const char* row15[4] = {"F1", "OK  ", "F2", "Cancel Menu"};
    genlabel(row15, 4, 15);
  }
}

// The value cell is blanked first: texts are of any length up to the cell.
void drawValue(Menu& m, int row, int attr) {
  writeitem("          ", frameRowOf(row), kValueCol, 7);
  writeitem(rowText(m.t, row, m.t.mode), frameRowOf(row), kValueCol, attr);
}

void drawScreen(Menu& m) {
  const char* labels[kSurveyRows];
  for (int row = 0; row < kSurveyRows; ++row) labels[row] = rowLabel(row, m.t.mode);
  const int drawn = firstDrawnRow(m.variant);
  genmenu(labels, kSurveyRows, frameRowOf(0), kLabelCol, -1, 1, drawn + 1);
  drawLegends(m, false);
  if (isPreset(m.variant)) {
    char title[24];
    std::snprintf(title, sizeof title, " Setup Menu #%d ", m.variant);
    writeitem(title, 1, 5, 7);
  } else {
    const char* title[1] = {m.variant == 0              ? " Survey Setup Menu "
                            : m.variant == kNewLineMenu ? " New Line Menu "
                                                        : " New Station Menu "};
    gentitle(title, 1, 1);
  }
  char number[32];
  if (m.variant == kNewLineMenu) {
    writeitem("Last Line:", 3, 3, 7);
    // proposeNextLine has already put the new name in survey, so the last one comes from the
    // table's copy.
    writeitem(m.t.lastLine, 3, 14, 7);
    writeitem("Last Stn :", 4, 3, 7);
    // The size passed is the width of the value cell, not of the buffer, so a long number is cut
    // there and does not run past the cell.
    std::snprintf(number, kValueCells + 1, "%.2f", static_cast<double>(survey.currStation));
    writeitem(number, 4, 14, 7);
  } else if (m.variant == kNewStationMenu) {
    writeitem("Start Stn:", 3, 3, 7);
    std::snprintf(number, kValueCells + 1, "%.2f", static_cast<double>(survey.startStation));
    writeitem(number, 3, 14, 7);
    writeitem("Curr. Stn:", 4, 3, 7);
    std::snprintf(number, kValueCells + 1, "%.2f", static_cast<double>(survey.currStation));
    writeitem(number, 4, 14, 7);
  }
  for (int row = drawn; row < kSurveyRows; ++row)
    drawValue(m, row, row == m.row ? kReverseVideo : 7);
}

void move(Menu& m, int step) {
  drawValue(m, m.row, 7);
  const int first = firstRow(m.variant), last = lastRow(m.variant);
  if (step < 0)
    m.row = m.row <= first ? last : m.row - 1;
  else
    m.row = m.row >= last ? first : m.row + 1;
  drawValue(m, m.row, kReverseVideo);
}

// F1 does a different amount in each variant: New Station only passes on the typed station, New
// Line updates survey in memory, and Survey Setup or a preset also writes the file of setup 0,
// which is how a preset becomes the current survey.
void accept(Menu& m) {
  m.accepted = true;
  if (m.variant == kNewStationMenu) {
    stationSetByHand(survey, run, static_cast<float>(m.t.start.value));
    return;
  }
  storeSurveyTable(m.t, m.variant >= 0);
  if (m.variant >= 0) readsurvey(0, 1);
}

// Survey Setup only reloaded its own file and New Station changed nothing, so neither has anything
// to undo.
void cancel(Menu& m) {
  if (isPreset(m.variant)) {
    // Loading the preset replaced the current setup in memory.
    readsurvey(0, 0);
    lineStarted(survey, run);
  } else if (m.variant == kNewLineMenu) {
    std::memcpy(survey.surLine, m.t.lastLine, sizeof survey.surLine);
  }
}

// The preset's file is written from survey, so the table is stored there first. The menu stays
// open, and a later cancel() still brings back setup 0 from its file, which this leaves alone.
void save(Menu& m) {
  storeSurveyTable(m.t, true);
  pc::putch(7);
  writeitem(" M E N U  S A V E D ", 12, 3, kReverseVideo);
  readsurvey(m.variant, 1);
  pc::delay(750);
  writeitem("                    ", 12, 3, 7);
}

// Runs the editor on the highlighted value and returns false once F1 or F2 has closed the menu.
bool edit(Menu& m) {
  blankRows(13, 15, 2, 21);
  drawLegends(m, true);
  char text[sizeof(Field::text)];
  // The editor works on a copy, so Esc leaves the table's text as it was.
  std::snprintf(text, sizeof text, "%s", rowText(m.t, m.row, m.t.mode));
  const int result = EditString(text, frameRowOf(m.row), kValueCol, m.variant, rowFieldType(m.row));
  blankRows(13, 15, 2, 21);
  drawLegends(m, false);
  // Must come before the switch: accept() reads the table, and move() redraws the row with any
  // limit already applied.
  if (result > kEditEsc) setEditedText(m.t, m.row, text);
  switch (result) {
    case kEditUp:
      move(m, -1);
      return true;
    case kEditDown:
      move(m, +1);
      return true;
    case kEditEnter:
      // Shows the value as stored, which a limit may have changed; the row stays put and its
      // editor opens again.
      drawValue(m, m.row, kReverseVideo);
      return true;
    case kEditF1:
      accept(m);
      return false;
    case kEditF2:
      cancel(m);
      return false;
    default:
      return true;  // Esc: the entry text is back and the editor opens again
  }
}

// stepMode returns one bit per row whose look changed. Those rows are drawn plain because the
// highlight is still on the mode row; the rate label is redrawn each time, since each mode has its
// own.
void changeMode(Menu& m, int step) {
  const unsigned changed = stepMode(m.t, step);
  drawValue(m, kModeRow, kReverseVideo);
  writeitem(rowLabel(kRateRow, m.t.mode), frameRowOf(kRateRow), kLabelCol, 7);
  for (int row = kModeRow + 1; row < kSurveyRows; ++row)
    if (changed & (1u << row)) drawValue(m, row, 7);
}

void changeOption(Menu& m, int step) {
  Option* o = rowOption(m.t, m.row);
  if (!o) return;
  stepOption(*o, step);
  drawValue(m, m.row, kReverseVideo);
}

int runMenu(Menu& m) {
  CrtHideCursor();
  // Loading comes before filling, as the table is built from survey. New Line and New Station work
  // on what is in memory.
  if (m.variant >= 0) readsurvey(m.variant, 0);
  fillSurveyTable(m.t, m.variant);
  m.row = firstRow(m.variant);
  drawScreen(m);
  for (;;) {
    // The editor opens by itself whenever the highlight rests on a value
    // that is typed in.
    if (rowKind(m.row, m.t.mode) == RowKind::Edit) {
      // edit() gives false for both F1 and F2; accepted tells them apart.
      if (!edit(m)) return m.accepted ? 1 : 0;
      continue;
    }
    const int k = readKey();  // typed characters act as the keys of their codes
    switch (k) {
      case pc::key::F1:
        accept(m);
        return 1;
      case pc::key::F2:
      case pc::key::Esc:
        cancel(m);
        return 0;
      case pc::key::F3:
        if (isPreset(m.variant)) save(m);
        break;
      case pc::key::Up:
        move(m, -1);
        break;
      case pc::key::Down:
        move(m, +1);
        break;
      case pc::key::Left:
      case pc::key::Right:
        if (rowKind(m.row, m.t.mode) == RowKind::Mode)
          changeMode(m, k == pc::key::Right ? +1 : -1);
        else
          changeOption(m, k == pc::key::Right ? +1 : -1);
        break;
      default:
        break;
    }
  }
}

}  // namespace

int setupSurveyTable(int n) {
  Menu m;
  m.variant = n;
  return runMenu(m);
}
