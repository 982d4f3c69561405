/*
 * Turns a row's kind, date and time into text and finds its channel values by output column. Which
 * column a value slot belongs to depends on the reading's model, so both lookups ask the column
 * table with the model and the slot.
 */
#include "row_text.h"

namespace {
void two(Output& out, int v) {
  out.put(static_cast<char>('0' + v / 10 % 10));
  out.put(static_cast<char>('0' + v % 10));
}
}  // namespace

const char* kindName(RowKind k) {
  switch (k) {
    case RowKind::Reading:
      return "reading";
    case RowKind::Comment:
      return "comment";
    case RowKind::Station:
      return "station";
  }
  return "";
}

const char* positionName(Position::How h) {
  switch (h) {
    case Position::How::Interpolated:
      return "interpolated";
    case Position::How::Nearest:
      return "nearest";
    case Position::How::None:
      break;
  }
  return "";
}

void putDate(Output& out, const Row& r) {
  // two() keeps just the last two digits of a number, so a four-digit year goes out as two pairs,
  // 2026 as 20 and 26.
  if (r.year >= 1000 && r.year <= 9999) {
    two(out, r.year / 100);
    two(out, r.year % 100);
  } else {
    out.putInt(r.year);
  }
  out.put('-');
  two(out, r.month);
  out.put('-');
  two(out, r.day);
}

void putTime(Output& out, const Row& r) {
  two(out, r.time.hour);
  out.put(':');
  two(out, r.time.minute);
  out.put(':');
  two(out, r.time.second);
  out.put('.');
  two(out, r.time.hundredths);
}

bool channelValue(const Row& r, const ChannelColumns& cols, int col, float* v) {
  if (r.kind != RowKind::Reading || !r.model) return false;
  // The first filled slot that maps to col wins; *v stays untouched when there is none.
  for (int slot = 0; slot < 6; ++slot)
    if (r.values.ncivh[slot] && cols.column(*r.model, slot) == col) {
      *v = r.values.civh[slot];
      return true;
    }
  return false;
}

void channelValues(const Row& r, const ChannelColumns& cols, float* values, bool* has) {
  const size_t n = cols.names().size();
  // Only has is cleared: values[c] means nothing where has[c] is false.
  for (size_t c = 0; c < n; ++c) has[c] = false;
  if (r.kind != RowKind::Reading || !r.model) return;
  for (int slot = 0; slot < 6; ++slot) {
    if (!r.values.ncivh[slot]) continue;
    const int col = cols.column(*r.model, slot);
    if (col < 0) continue;
    has[col] = true;
    values[col] = r.values.civh[slot];
  }
}
