/*
 * Runs one dialog at a time over the graphic logging screen and carries out what the operator
 * enters there. The entry point saves the screen area, passes the choice to one handler and then
 * restores the area, whether the handler finished or was cancelled. Handlers lay down their text
 * rows first and draw the frame after them, then take keys, wait for one or let a delay run. Two
 * results come back: a number from the handler, and a flag carrying the outcome of the calls that
 * write to the data file.
 */
#include "display/display_options.h"

#include <cstdio>
#include <cstring>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/reading_decode.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "datafile/disk_space.h"
#include "display/curve_plot.h"
#include "display/graph_geometry.h"
#include "display/graph_screen.h"
#include "display/stored_reading.h"
#include "platform/machine/bios.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"
#include "records/station_count.h"
#include "screen/comment_entry.h"
#include "screen/gen.h"
#include "screen/review.h"
#include "settings/inifile.h"
#include "settings/logger_limits.h"

namespace {

const char kBlank[] = "                    ";

int colshift() {
  return graphGeometry().colshift;
}

void put(int col, int row, const char* text) {
  // Column and row are character cells. The text goes through "%s", so a percent sign in a stored
  // comment is printed rather than read as a format.
  pc::gotoxy(col, row);
  pc::cprintf("%s", text);
}

// One 20-character line of a dialog.
void line(int row, const char* text) {
  // The first character of a dialog row is at colshift + 3 and the twentieth at colshift + 22; the
  // fixed columns used below are counted from this. A shorter text would leave the old screen
  // showing at its right.
  put(colshift() + 3, row, text);
}

void lines(int first, std::initializer_list<const char*> texts) {
  int row = first;
  for (const char* t : texts) line(row++, t);
}

enum class Frame { Scale, Small, Review };
// Works in pixels, unlike the text rows. It comes after the rows are painted, since their blanks
// would otherwise wipe out parts of the outline.
void frame(Frame f) {
  const GraphGeometry& g = graphGeometry();
  pc::setcolor(kPlotColour);
  switch (f) {
    case Frame::Scale:
      pc::rectangle(g.px1 + 4, 36, g.px2 - 7, 76);
      break;
    case Frame::Small:
      pc::rectangle(g.px1 + 4, 36, g.px2 - 7, 68);
      break;
    case Frame::Review:
      pc::rectangle(g.px1 + 2, 34, g.px2 - 10, 88);
      break;
  }
}

void beep() {
  pc::putch(7);
}

// The screen area under the dialogs, saved once a buffer is there.
bool saveArea() {
  const GraphGeometry& g = graphGeometry();
  // The buffer stays in run.dialogImage for later dialogs. After a failed allocation the pointer
  // is still null, so the next dialog tries again.
  if (!run.dialogImage)
    run.dialogImage = allocateImage(
        2 * static_cast<size_t>(pc::imagesize(g.px1, kDialogTop, g.px2, kDialogBottom)));
  if (!run.dialogImage) return false;
  pc::getimage(g.px1, kDialogTop, g.px2, kDialogBottom, run.dialogImage);
  return true;
}

// Puts the saved area back; without one the screen is built anew, curves
// from the data file included.
void restoreArea(bool saved) {
  if (saved) {
    pc::putimage(graphGeometry().px1, kDialogTop, run.dialogImage, pc::COPY_PUT);
    return;
  }
  pc::cleardevice();
  graphScreen(kStandBy);
  redrawCurve();
  // The rebuilt screen counts as fresh: the next recorded reading starts its curves anew and is
  // plotted without scrolling the band first.
  run.globalVisible = 0;
}

// A number typed on row: digits and "-" (and "." when point), at most
// eight characters. False when cancelled.
bool numberField(int row, bool point, double& value) {
  // This is the cell of the label's colon, so place 1 falls just after it and place 8 on the last
  // cell but one of the row.
  const int col = colshift() + 13;
  char buf[10] = "         ";
  int pos = 0;
  put(col + 1, row, "_");
  for (;;) {
    bool extended = false;
    const int k = readKey(&extended);
    // Extended keys are handled apart from characters, so one that is not listed is dropped and
    // cannot pass for a digit.
    if (extended) {
      if (k == pc::key::F1) break;
      if (k == pc::key::F2) return false;
      continue;
    }
    if (k == pc::key::Enter) break;
    if (k == pc::key::Esc) return false;
    if (k == pc::key::Backspace) {
      if (pos >= 1) {
        put(col + pos, row, " ");
        // Blanks the last character and steps back: after "12", buf[2] becomes a space and pos is
        // 1.
        buf[pos--] = ' ';
      } else {
        beep();
      }
      continue;
    }
    if ((k >= '0' && k <= '9') || k == '-' || (point && k == '.')) {
      // pos moves first, so characters fill buf[1] to buf[8]; buf[0] stays blank and buf[9] keeps
      // the terminating zero.
      buf[++pos] = static_cast<char>(k);
      pc::gotoxy(col + pos, row);
      pc::cprintf("%c", k);
      // The eighth character accepts the field without Enter, which also keeps pos inside buf.
      if (pos == 8) break;
    }
  }
  value = fieldValue(buf);
  return true;
}

int newScale() {
  lines(5, {kBlank, "      New Scale     ",
            "   Minimum:         ", "   Maximum:         ", " <F1>OK  <F2>Cancel ", kBlank});
  frame(Frame::Scale);
  double lo = 0, hi = 0;
  // Both numbers are read before cfg is touched, so cancelling the second leaves the old scale
  // whole.
  if (!numberField(7, false, lo) || !numberField(8, false, hi)) return 0;
  float rmin = static_cast<float>(lo), rmax = static_cast<float>(hi);
  limitScale(rmin, rmax);
  cfg.rmin = rmin;
  cfg.rmax = rmax;
  inifile(1);
  return 1;
}

int comment(bool& written) {
  lines(5,
        {kBlank, "    Enter Comment   ", "    >_          <   ", "   <ENTER> to end   ", kBlank});
  frame(Frame::Small);
  // The field is row 7 of the dialog, between its "> <".
  struct DialogField {
    // This is the cell of ">": place 1 overwrites the underscore and place 11 is the last cell
    // before "<".
    int col = colshift() + 7;
    void typed(int place, int key) {
      pc::gotoxy(col + place, 7);
      pc::cprintf("%c", key);
    }
    void erased(int place) { put(col + place, 7, " "); }
  } field;
  written = enterComment(field);
  return 1;
}

int newStation(bool& written) {
  lines(5,
        {kBlank, "     New Station    ", "   Station:         ", " <F1>OK  <F2>Cancel ", kBlank});
  frame(Frame::Small);
  double station = 0;
  if (!numberField(7, true, station)) return 0;
  // The station must be set before the record is written, because the "S" record takes its number
  // from currStation.
  stationSetByHand(survey, run, static_cast<float>(station));
  written = writeNewStation();
  return 1;
}

// The values of a stored reading on rows 7 to 10: a row for each channel
// slot it fills (row 7 + slot), or for the VX46 its conductivity, dipole
// and coil separation.
struct ReviewLine {
  const char* label;
  // Passed to cprintf as the format itself with one channel value, so it must hold exactly one
  // floating-point conversion.
  const char* format;
};
// The index is the channel slot in civh. An entry without a label is passed over, so the VX95
// table uses rows 7 and 9 only.
const ReviewLine kCondInph[4] = {{" C/V:", "%8.2f mS/m"},
                                 {" C/H:", "%8.2f mS/m"},
                                 {" I/V:", "%8.2f ppt"},
                                 {" I/H:", "%8.2f ppt"}};
const ReviewLine kVx95[4] = {{" Q:", "%10.2f mV  "}, {}, {" I:", "%10.2f mV "}, {}};
// The thickness meter's first channel is a thickness in metres.
const ReviewLine kFlo42[4] = {{" T:", "%10.2f m   "}, {}, {" I:", "%10.2f ppt"}, {}};
// nullptr: the VX46's own rows.
constexpr ModelTable<const ReviewLine*> kReviewLines({
    {ModelId::VX42MK2, kCondInph},
    {ModelId::VX42SH, kCondInph},
    {ModelId::VX57B, kCondInph},
    {ModelId::VX57D, kCondInph},
    {ModelId::VX57, kCondInph},
    {ModelId::VX57JD, kCondInph},
    {ModelId::VX46, nullptr},
    {ModelId::VX95, kVx95},
    {ModelId::FLO42, kFlo42},
});

void showStoredValues(const ReadingRecord& rec) {
  const MeterModel& m = thisModel();
  const DecodedReading r = decodeStored(rec);
  const int col = colshift() + 3;
  const ReviewLine* table = kReviewLines[m.id];
  if (!table) {
    pc::gotoxy(col, 7);
    pc::cprintf("%s%8.2f mS/m", " Con:", r.cht);
    pc::gotoxy(col, 8);
    pc::cprintf("%s%s", " Dip.: ", r.dip == 'V' ? "Vertical  " : "Horizontal");
    pc::gotoxy(col, 9);
    pc::cprintf("%s%2.0f m", " Sep.: ", r.chb);
    return;
  }
  for (int slot = 0; slot < 4; ++slot) {
    // A skipped slot prints nothing, so its row has to be blanked beforehand, as reviewReading
    // does.
    if (!table[slot].label || !r.ncivh[slot]) continue;
    pc::gotoxy(col, 7 + slot);
    pc::cprintf("%s", table[slot].label);
    pc::cprintf(table[slot].format, r.civh[slot]);
  }
}

void reviewReading(const ReadingRecord& rec) {
  line(5, kBlank);
  // With one reading per station there is no place to tell; otherwise the digit goes between "S"
  // and the colon, for example " S 3:" for place 3.
  line(6, run.numofread == 1 ? " Stn:               " : " S  :               ");
  if (run.numofread != 1) {
    pc::gotoxy(colshift() + 6, 6);
    pc::cprintf("%c", '0' + rec.place);
  }
  pc::gotoxy(colshift() + 8, 6);
  pc::cprintf("%9.2f", survey.currStation);
  lines(7, {kBlank, kBlank, kBlank, kBlank});
  showStoredValues(rec);
  line(11, " (D)elete   (E)xit  ");
  frame(Frame::Review);
}

void reviewComment(const CommentRecord& rec) {
  lines(5, {kBlank, "     Comment:       ", kBlank, kBlank});
  put(colshift() + 5, 8, rec.text);
  lines(9, {kBlank, " (D)elete   (E)xit  ", kBlank});
  frame(Frame::Review);
}

void reviewLineStart() {
  lines(5, {kBlank, kBlank, "  No More Readings  ", "      to Delete     ", "    Press any key   ",
            kBlank, kBlank});
  frame(Frame::Review);
}

int review(bool& written) {
  // The live station and values are blanked while the review shows those of
  // the records it offers: the station caption of row 2, and the value row
  // across the screen.
  const GraphGeometry& g = graphGeometry();
  char blanks[41] = {};
  // One blank for every eight pixels: a lastxpixel of 319 gives 40, and the array's last byte
  // stays zero to end the string. A wider screen would need a larger array.
  std::memset(blanks, ' ', static_cast<size_t>((g.lastxpixel + 1) / 8));
  put(1, g.lastrow - 2, blanks);
  put(13, 2, "            ");
  struct GraphicReview {
    void lineStart() { reviewLineStart(); }
    void comment(const CommentRecord& rec) { reviewComment(rec); }
    void reading(const ReadingRecord& rec) { reviewReading(rec); }
  } screen;
  // The walk calls back into screen for each record it stops at.
  written = runReview(screen);
  return 0;
}

int memory() {
  lines(5, {kBlank, "  Available Memory  ", kBlank, kBlank, kBlank});
  frame(Frame::Small);
  // The reserve is already taken off and the result is never negative. Both divisions round down:
  // 1440000 bytes show as 1440 Kb and 65454 Rdgs.
  const int32_t d = diskcheck();
  pc::gotoxy(colshift() + 5, 7);
  pc::cprintf("%10ld Kb", static_cast<long>(d / 1000));
  pc::gotoxy(colshift() + 5, 8);
  pc::cprintf("%10ld Rdgs", static_cast<long>(d / 22));
  // Closes by itself after three seconds, without reading a key.
  pc::delay(3000);
  return 1;
}

int diskFull() {
  lines(5, {kBlank, "  OUT OF DISK SPACE ", kBlank, "  press any key...  ", kBlank});
  frame(Frame::Small);
  readAnswer();
  return 1;
}

int battery() {
  const int level = pc::fieldPcCall(0x08);
  lines(5, {kBlank, "  Computer Battery  ", kBlank, "  press any key...  ", kBlank});
  pc::gotoxy(colshift() + 10, 7);
  // Scales 0 to 255 onto 0 to 10 volts; a level of 128 shows 5.02 V. The divisor 255.0 keeps the
  // fraction.
  pc::cprintf("%5.2f V", level * 10 / 255.0);
  frame(Frame::Small);
  readAnswer();
  return 1;
}

}  // namespace

// Returns 0 for a cancelled number, for the review and for an unknown choice, otherwise 1. written
// may be null; it receives true when nothing had to be written.
int graphDisplayOptions(int choice, bool* written) {
  bool ok = true;
  pc::textattr(7);
  // Must come before the handler paints, or the dialog itself would be saved and put back.
  const bool saved = saveArea();
  int result = 0;
  switch (choice) {
    case kOptionScale:
      result = newScale();
      break;
    case kOptionComment:
      result = comment(ok);
      break;
    case kOptionStation:
      result = newStation(ok);
      break;
    case kOptionReview:
      result = review(ok);
      break;
    case kOptionMemory:
      result = memory();
      break;
    case kOptionDiskFull:
      result = diskFull();
      break;
    case kOptionBattery:
      result = battery();
      break;
    default:
      break;
  }
  restoreArea(saved);
  if (written) *written = ok;
  return result;
}
