/*
 * Runs the Logger Setup menu on working copies of the settings. setupLoggerTable turns cfg into
 * option indexes and texts, draws them, and hands the arrays to scrollLoggerParam, which changes
 * them in place as keys arrive. Only F1 copies the indexes back to cfg and saves the file; the
 * clock is the exception, being set as soon as an edit is accepted. The arrays for labels,
 * options, counts, indexes and texts share one row numbering, and the channel rows at its end
 * depend on the meter model.
 */
#include "settings/logger_setup.h"

#include <strings.h>

#include <cstring>

#include "core/logger_settings.h"
#include "core/model.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "screen/crt.h"
#include "screen/editors.h"
#include "screen/gen.h"
#include "settings/inifile.h"
#include "settings/setup_menus.h"
#include "settings/value_text.h"

namespace {

// Rows 0 to 6 are the same on every model; channel rows follow from 7. The largest model table has
// 4 of them, so 11 rows are enough.
constexpr int kDateRow = 0, kTimeRow = 1, kDisplayRow = 6, kFirstChannelRow = 7;
constexpr int kMaxRows = 11;
constexpr int kGraphic = 1;

// A text's place in its list is the number stored in cfg, so reordering a list changes the meaning
// of saved settings.
const char* const kNoYes[2] = {"No", "Yes"};
const char* const kPairs[4] = {"None", "Ver", "Hor", "Ver&Hor"};
const char* const kUnits[2] = {"meters", "feet"};
const char* const kPorts[2] = {"COM1", "COM2"};
const char* const kPauseKeys[3] = {"Any key", "Alt+F1", "Ctrl+F5"};
const char* const kDisplays[2] = {"Text", "Graphic"};

// The channel rows of the graphic display by model: each row sets one
// display flag, or on the VX46 the pair of flags of one coil separation.
using Flag = int16_t LoggerSettings::*;
// Only the first count entries are used. A null second marks a plain No/Yes row, a set one a row
// with the four kPairs options.
struct ChannelRows {
  int count;
  const char* labels[4];
  Flag first[4];
  Flag second[4];  // VX46: the horizontal flag of the pair; others none
};
constexpr ChannelRows kCondInph = {4,
                                   {"  Cond V :", "  Cond H :", "  Inph V :", "  Inph H :"},
                                   {&LoggerSettings::chte, &LoggerSettings::chbl,
                                    &LoggerSettings::chthree, &LoggerSettings::chfour},
                                   {}};
constexpr ModelTable<ChannelRows> kChannelRows({
    {ModelId::VX42MK2, kCondInph},
    {ModelId::VX42SH, kCondInph},
    {ModelId::VX57B, kCondInph},
    {ModelId::VX57D, kCondInph},
    {ModelId::VX57, kCondInph},
    {ModelId::VX57JD, kCondInph},
    {ModelId::VX46,
     {3,
      {"  Sep 10m:", "  Sep 20m:", "  Sep 40m:"},
      {&LoggerSettings::chte, &LoggerSettings::chbl, &LoggerSettings::chthree},
      {&LoggerSettings::chfour, &LoggerSettings::chfive, &LoggerSettings::chsix}}},
    {ModelId::VX95,
     {2, {"  Quad   :", "  Inphase:"}, {&LoggerSettings::chte, &LoggerSettings::chthree}, {}}},
    {ModelId::FLO42,
     {2, {"  Thick  :", "  Inphase:"}, {&LoggerSettings::chte, &LoggerSettings::chthree}, {}}},
});

const ChannelRows& channelRows() {
  return kChannelRows[thisModel().id];
}

// The option of a separation from its pair of flags.
int pairOption(int16_t vertical, int16_t horizontal) {
  // Bit 0 is vertical and bit 1 horizontal, matching the order of kPairs: flags 0 and 1 give 2,
  // "Hor". separationDipoles is the inverse.
  return (vertical == 1 ? 1 : 0) + (horizontal == 1 ? 2 : 0);
}

void setText(char* value, const char* text) {
  // strncpy adds no terminator when the text fills the space, so the last cell is set by hand.
  std::strncpy(value, text, kLoggerValueSize - 1);
  value[kLoggerValueSize - 1] = 0;
}

void clockTexts(char (*values)[kLoggerValueSize]) {
  pc::date d{};
  pc::time t{};
  pc::getdate(&d);
  pc::gettime(&t);
  dateText(values[kDateRow], d, true);
  timeText(values[kTimeRow], t);
}

void blankCell(int row, int col) {
  // Ten blanks cover the longest value text; without them "Text" written over "Graphic" would
  // leave "hic" behind.
  writeitem("          ", row, col, 7);
}

// Runs the date or time editor with its help lines; F1 sets the clock.
void editClock(int row, char (*values)[kLoggerValueSize], const char* const* labels, int shown,
               int firstRow, int valueCol, int labelCol) {
  static const char* const kDateHelp[3] = {"   Format mm-dd-yyyy  ", "      Press <F1>      ",
                                           "  to accept new date  "};
  static const char* const kTimeHelp[3] = {"    Format hh:mm:ss   ", "     24 hour clock    ",
                                           " Press <F1> to accept "};
  const char* const* help = row == kDateRow ? kDateHelp : kTimeHelp;
  for (int i = 0; i < 3; ++i) writeitem(help[i], 10 + i, 2, kReverseVideo);
  const bool accepted = EditTime(values[row], firstRow + row, valueCol) == 1;
  blankRows(10, 12, 2, 22);
  // The help lines covered the rows on frame rows 10 to 12.
  for (int r = 10 - firstRow; r <= 12 - firstRow; ++r) {
    // With firstRow 2 the covered rows are 8 to 10. Those not shown are skipped: none is redrawn
    // in Text display, and only 8 and 9 on a model with ten rows.
    if (r < 0 || r >= shown) continue;
    writeitem(labels[r], firstRow + r, labelCol, 7);
    writeitem(values[r], firstRow + r, valueCol, 7);
  }
  // A cancelled edit needs no undoing, since the next clockTexts call overwrites the text from the
  // clock.
  if (!accepted) return;
  if (row == kDateRow)
    setDateFromText(values[row]);
  else
    setTimeFromText(values[row]);
}

}  // namespace

void separationDipoles(int option, int16_t* vertical, int16_t* horizontal) {
  if (option < 0 || option > 3) return;
  *vertical = option & 1 ? 1 : 0;
  *horizontal = option & 2 ? 1 : 0;
}

int scrollLoggerParam(const char* const* labels, char (*values)[kLoggerValueSize],
                      const char* const* const* options, const int* counts, int* index, int shown,
                      int firstRow, int valueCol, int labelCol) {
  // The full row count comes from the model, as shown may start out without the channel rows.
  const int allRows = kFirstChannelRow + channelRows().count;
  int row = 0;
  for (;;) {
    // The date and time rows show a running clock.
    clockTexts(values);
    writeitem(values[kDateRow], firstRow + kDateRow, valueCol, row == kDateRow ? kReverseVideo : 7);
    writeitem(values[kTimeRow], firstRow + kTimeRow, valueCol, row == kTimeRow ? kReverseVideo : 7);
    // Polling instead of waiting in readKey is what keeps the clock running between keys.
    if (!pc::kbhit()) continue;
    const int k = readKey();  // typed ";" "<" "H" "P" "K" "M" act as the keys of their codes
    if (k == pc::key::F1) return 1;
    if (k == pc::key::F2) return 0;
    if (k == pc::key::Up || k == pc::key::Down) {
      writeitem(values[row], firstRow + row, valueCol, 7);
      if (k == pc::key::Up)
        row = row == 0 ? shown - 1 : row - 1;
      else
        row = row == shown - 1 ? 0 : row + 1;
      writeitem(values[row], firstRow + row, valueCol, kReverseVideo);
      continue;
    }
    if (k != pc::key::Left && k != pc::key::Right) continue;
    // Clock rows have no option list (their options entry is null), so Left and Right both open
    // the editor.
    if (row == kDateRow || row == kTimeRow) {
      editClock(row, values, labels, shown, firstRow, valueCol, labelCol);
      continue;
    }
    const int n = counts[row];
    int& i = index[row];
    // Both directions wrap, and an index outside the list comes back into it: with n = 3, Right
    // from 2 or from 7 gives 0, Left from 0 or from 7 gives 2.
    if (k == pc::key::Right)
      i = i >= 0 && i < n - 1 ? i + 1 : 0;
    else
      i = i > 0 && i < n ? i - 1 : n - 1;
    setText(values[row], optionText(options[row], n, i));
    blankCell(firstRow + row, valueCol);
    writeitem(values[row], firstRow + row, valueCol, kReverseVideo);
    if (row != kDisplayRow) continue;
    if (strcasecmp(values[row], "Text") == 0) {
      // Channel rows begin on frame row 9 when firstRow is 2, so blanking to row 12 clears up to
      // four of them. The selected row is the Display row here, which stays within the smaller
      // shown.
      blankRows(firstRow + kFirstChannelRow, 12, 2, 22);
      shown = kFirstChannelRow;
    } else if (shown < allRows) {
      // Hidden rows kept their texts in values, so they can be drawn again as they were.
      for (int r = kFirstChannelRow; r < allRows; ++r) {
        writeitem(labels[r], firstRow + r, labelCol, 7);
        writeitem(values[r], firstRow + r, valueCol, 7);
      }
      shown = allRows;
    }
  }
}

void setupLoggerTable() {
  const ChannelRows& ch = channelRows();
  const int rows = kFirstChannelRow + ch.count;
  char select[3] = {24, 25, 0};
  char edit[3] = {27, 26, 0};
  const char* legend14[4] = {select, "Select   ", edit, "Edit"};
  const char* legend15[4] = {"F1", "OK ", "F2", "Cancel"};
  // The remaining labels stay null until the channel loop below fills in as many as the model has.
  const char* labels[kMaxRows] = {"Date     :", "Time     :", "Units    :", "COM Port :",
                                  "Audio    :", "Pause key:", "Display  :"};
  const char* const* options[kMaxRows] = {nullptr, nullptr,    kUnits,   kPorts,
                                          kNoYes,  kPauseKeys, kDisplays};
  int counts[kMaxRows] = {0, 0, 2, 2, 2, 3, 2};
  // The two leading zeros only fill the date and time rows, whose indexes are not used.
  int index[kMaxRows] = {
      0, 0, cfg.unitType, cfg.portType, cfg.audioType, cfg.pauseKey, cfg.displayType};
  for (int r = 0; r < ch.count; ++r) {
    const int row = kFirstChannelRow + r;
    labels[row] = ch.labels[r];
    if (ch.second[r]) {
      options[row] = kPairs;
      counts[row] = 4;
      index[row] = pairOption(cfg.*ch.first[r], cfg.*ch.second[r]);
    } else {
      options[row] = kNoYes;
      counts[row] = 2;
      index[row] = cfg.*ch.first[r];
    }
  }
  char values[kMaxRows][kLoggerValueSize] = {};
  clockTexts(values);
  for (int row = kDateRow + 2; row < rows; ++row)
    setText(values[row], optionText(options[row], counts[row], index[row]));

  CrtHideCursor();
  // A display type other than 1 starts without channel rows.
  const int shown = index[kDisplayRow] == kGraphic ? rows : kFirstChannelRow;
  genmenu(labels, shown, 2, 3, -1, 1, 1);
  genlabel(legend14, 4, 14);
  genlabel(legend15, 4, 15);
  const char* valueList[kMaxRows];
  for (int row = 0; row < rows; ++row) valueList[row] = values[row];
  // Row 0 is highlighted to match the row scrollLoggerParam starts on, and clear is 0 so that the
  // labels just drawn survive.
  genmenu(valueList, shown, 2, 14, 0, 0, 1);
  const char* title[2] = {" Logger Setup Menu ", ""};
  // The title shares frame row 1 with the top border, so it must come after the last genmenu,
  // which draws the frame again.
  gentitle(title, 2, 1);

  // Cancel leaves cfg and the file alone, but a date or time already accepted stays set.
  if (scrollLoggerParam(labels, values, options, counts, index, shown, 2, 14, 3) != 1) return;
  cfg.unitType = static_cast<int16_t>(index[2]);
  cfg.portType = static_cast<int16_t>(index[3]);
  cfg.audioType = static_cast<int16_t>(index[4]);
  cfg.pauseKey = static_cast<int16_t>(index[5]);
  cfg.displayType = static_cast<int16_t>(index[kDisplayRow]);
  // Hidden channel rows keep their values, so Text and back loses nothing.
  for (int r = 0; r < ch.count; ++r) {
    // On a pair row one option sets two flags: 1, "Ver", stores vertical 1 and horizontal 0.
    const int option = index[kFirstChannelRow + r];
    if (ch.second[r])
      separationDipoles(option, &(cfg.*ch.first[r]), &(cfg.*ch.second[r]));
    else
      cfg.*ch.first[r] = static_cast<int16_t>(option);
  }
  // Saving comes last because inifile writes straight from cfg.
  inifile(1);
}
