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
  out.putInt(r.year);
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
  for (int slot = 0; slot < 6; ++slot)
    if (r.values.ncivh[slot] && cols.column(*r.model, slot) == col) {
      *v = r.values.civh[slot];
      return true;
    }
  return false;
}
