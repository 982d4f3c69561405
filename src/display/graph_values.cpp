/*
 * Shows one decoded reading on the value row (lastrow - 2) and the status row below it. The field
 * computer and the meter model pick a ValueFields entry, whose two pairs of fields share the same
 * places on the screen. The reading or the survey's component decides which pair is drawn, with
 * cht going to the first field and chb to the second. Nothing is cleared beforehand, so each field
 * must cover what the other pair may have left there.
 */
#include "display/graph_values.h"

#include "core/field_computer.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "display/graph_geometry.h"
#include "platform/machine/console.h"

namespace {

// One value field of the value row; a field without a label is blanked.
struct Field {
  int col;
  const char* label;
  // Must take a string, a floating value and a string, in that order, since show passes all three
  // even when the unit is empty.
  const char* format;  // of the label, the value and the unit
  const char* unit;
  // Cells to wipe; used only when label is null.
  int blanks;
};
constexpr Field blanks(int col, int n) {
  return {col, nullptr, nullptr, nullptr, n};
}
// Allegro: label, "%8.2f", unit.
constexpr Field wide(int col, const char* label, const char* unit) {
  // With a five-character label and unit this fills 5 + 8 + 5 = 18 cells, the width blanks(1, 18)
  // wipes. From column 1 it ends at 18, clear of the second field at 20.
  return {col, label, "%s%8.2f%s", unit, 0};
}
// Pro4000: label and "%-8.2f".
constexpr Field narrow(int col, const char* label) {
  // Left-aligned and padded to 8, so a shorter value wipes the tail of a longer one; with a
  // two-character label it takes 10 cells, as in blanks(1, 10).
  return {col, label, "%s%-8.2f%s", "", 0};
}

// Which pair of fields a reading shows: always the first, or the first for
// a conductivity reading (by the survey's component, or by the reading's own).
enum class Pick { Always, ByComponent, ByReading };
struct ValueFields {
  Pick pick;
  // The pair for Pick::Always or a conductivity reading; other is left empty for Pick::Always
  // because it is never read then.
  Field cond[2];
  Field other[2];
  bool dipole;  // the dipole is shown beside the values
};

// Where the pairs alternate, their widths must match: the VX57D's " ppt " ends in a space to wipe
// the last "m" of " mS/m".
constexpr ModelTable<ValueFields> kAllegro({
    {ModelId::VX42MK2,
     {Pick::ByComponent,
      {wide(1, "Cond:", " mS/m"), wide(20, "Inph:", " ppt")},
      {blanks(1, 18), wide(20, "Inph:", " ppt")},
      true}},
    {ModelId::VX42SH,
     {Pick::ByComponent,
      {wide(1, "Cond:", " mS/m"), wide(20, "Inph:", " ppt")},
      {blanks(1, 18), wide(20, "Inph:", " ppt")},
      true}},
    {ModelId::VX57B,
     {Pick::Always, {wide(1, "Cond:", " mS/m"), wide(20, "Inph:", " ppt")}, {}, true}},
    {ModelId::VX57D,
     {Pick::ByReading,
      {wide(1, "C/V :", " mS/m"), wide(20, "C/H :", " mS/m")},
      {wide(1, "I/V :", " ppt "), wide(20, "I/H :", " ppt ")},
      false}},
    {ModelId::VX57,
     {Pick::ByReading,
      {wide(1, "Cond:", " mS/m"), blanks(20, 18)},
      {blanks(1, 18), wide(20, "Inph:", " ppt")},
      true}},
    {ModelId::VX57JD,
     {Pick::ByReading,
      {wide(1, "Cond:", " mS/m"), blanks(20, 18)},
      {blanks(1, 18), wide(20, "Inph:", " ppt")},
      true}},
    {ModelId::VX46,
     {Pick::Always, {wide(1, "Cond:", " mS/m"), {20, "Sep:", "%s%2.0f%s", " m", 0}}, {}, true}},
    {ModelId::VX95,
     {Pick::Always,
      {{1, "Quad:", "%s%10.2f%s", " mV", 0}, {22, "Inph:", "%s%10.2f%s", " mV", 0}},
      {},
      false}},
    {ModelId::FLO42, {Pick::Always, {wide(1, "Th  :", " m"), wide(20, "Inph:", " ppt")}, {}, true}},
});

constexpr ModelTable<ValueFields> kPro4000({
    {ModelId::VX42MK2,
     {Pick::ByComponent,
      {narrow(1, "C:"), narrow(11, "I:")},
      {blanks(1, 10), narrow(11, "I:")},
      true}},
    {ModelId::VX42SH,
     {Pick::ByComponent,
      {narrow(1, "C:"), narrow(11, "I:")},
      {blanks(1, 10), narrow(11, "I:")},
      true}},
    {ModelId::VX57B, {Pick::Always, {narrow(1, "C:"), narrow(11, "I:")}, {}, true}},
    {ModelId::VX57D,
     {Pick::ByReading,
      {narrow(1, "CV:"), narrow(13, "CH:")},
      {narrow(1, "IV:"), narrow(13, "IH:")},
      false}},
    {ModelId::VX57,
     {Pick::ByReading, {narrow(1, "C:"), blanks(11, 10)}, {blanks(1, 10), narrow(11, "I:")}, true}},
    {ModelId::VX57JD,
     {Pick::ByReading, {narrow(1, "C:"), blanks(11, 10)}, {blanks(1, 10), narrow(11, "I:")}, true}},
    {ModelId::VX46,
     {Pick::Always, {narrow(1, "C:"), {11, "Sep:", "%s%2.0f%s", " m", 0}}, {}, true}},
    {ModelId::VX95,
     {Pick::Always, {{1, "Q:", "%s%-8.1f%s", "", 0}, {11, "I:", "%s%-8.1f%s", "", 0}}, {}, true}},
    {ModelId::FLO42, {Pick::Always, {narrow(1, "T:"), narrow(11, "I:")}, {}, true}},
});

// The value fields of each model, by field computer.
constexpr ComputerTable<const ModelTable<ValueFields>*> kValueFields({
    {ComputerId::Allegro, &kAllegro},
    {ComputerId::Pro4000, &kPro4000},
});

// A field without a label ignores v and prints spaces over its cells.
void show(int row, const Field& f, float v) {
  pc::gotoxy(f.col, row);
  if (f.label)
    pc::cprintf(f.format, f.label, v, f.unit);
  else
    pc::cprintf("%*s", f.blanks, "");
}

}  // namespace

void showGraphValues(const DecodedReading& reading) {
  const MeterModel& m = thisModel();
  const FieldComputer& computer = thisComputer();
  const StatusRowLayout& status = computer.status;
  const ValueFields& v = (*kValueFields[computer.id])[m.id];
  const int lastrow = graphGeometry().lastrow;
  pc::textattr(7);
  if (m.showsGain) {
    pc::gotoxy(2, lastrow - 1);
    // Padded to four cells from column 2, after the "G" caption, so that 10 following 100 leaves
    // no stray digit.
    pc::cprintf("%-4d", reading.gain);
  }
  if (v.dipole) {
    pc::gotoxy(status.dipoleCol, lastrow - 2);
    pc::cprintf("%s", reading.dip == 'V' ? "Ver" : "Hor");
  }
  // Any pick other than Always and ByComponent is decided by the reading's compcurr, so a new Pick
  // value would need its own case here.
  const bool cond = v.pick == Pick::Always ||
                    (v.pick == Pick::ByComponent ? survey.component == 0 : reading.compcurr == 2);
  const Field* fields = cond ? v.cond : v.other;
  show(lastrow - 2, fields[0], reading.cht);
  show(lastrow - 2, fields[1], reading.chb);
  if (m.hasStatus) {
    const bool manualMode = survey.instrumentModeSav == 2;
    pc::gotoxy(status.markerCol, lastrow - 1);
    // Manual mode takes precedence: its character is shown whatever marker the reading carries.
    pc::cprintf("%c", manualMode           ? status.markerManual
                      : reading.mkr == 'M' ? status.markerOn
                                           : status.markerOff);
  }
}
